/*
 * Runs the conversion over coefficient files in a temporary root and checks the two Pascal units
 * it leaves there, the index ixsat.pas and the element table elsat.pas. A test first fills the
 * root with a sample data set, may then overwrite single files, starts the run and reads the units
 * back as text or lines. The two units depend on each other: ixa in an index record is the number
 * of element records written for the files before it, so the tests follow both in the same reading
 * order. Status texts and repaints collect in the fixture for as long as a test lasts, over
 * several runs too.
 */
#include "keldo/run/conversion_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "keldo/number/decimal_mark.hpp"
#include "keldo/run/planet_table.hpp"
#include "run_fixture.hpp"
#include "support/test_names.hpp"

namespace keldo {
namespace {

using testing::CoefficientPath;
using testing::ElementFields;
using testing::ElementRecordBytes;
using testing::HeaderRecordBytes;
using testing::RunTest;
using testing::SampleElement;
using testing::WriteBytes;

using ConversionRunTest = RunTest;

// The element texts of the worked example's first mars.1997 record.
ElementFields ExampleElement() {
  ElementFields fields;
  fields.t0 = "2450449.5";
  // Twenty texts in the order the unit prints them: six cmx, four cfx, six cmy, four cfy. Each is
  // 17 characters wide, with a blank where a minus sign would stand, and the expected lines keep
  // that blank.
  fields.coefficients = {
      " 0.9376512004E+04", " 0.1000000000E+01", "-0.2500000000E-03", " 0.0000000000E+00",
      " 0.1234567890E-05", "-0.9876543210E-07", " 0.1000000000E+00", " 0.2000000000E+00",
      " 0.3000000000E+00", " 0.4000000000E+00", " 0.2345678901E+04", "-0.1000000000E+01",
      " 0.2500000000E-03", " 0.0000000000E+00", "-0.1234567890E-05", " 0.9876543210E-07",
      "-0.1000000000E+00", "-0.2000000000E+00", "-0.3000000000E+00", "-0.4000000000E+00"};
  return fields;
}

// Only djori varies. The two satellites 401 and 402 come with their two freq and two dellt values,
// and the 2 before djori matches the ienrf expected below. The year text stays 1997 even when the
// header goes into mars.1998, whose comment line must still name 1998.
std::string ExampleHeader(const std::string& djori) {
  return HeaderRecordBytes(std::vector<std::string>{"MARS", "1997", "401", "402", "0.5", "0.25",
                                                    "1.5", "3", "2", djori});
}

TEST_F(ConversionRunTest, WritesTheWorkedExampleByteForByte) {
  // The full set has to be written first, because the files below replace three of its members.
  // Written later, it would put sample data back over them.
  WriteSet(PrecisionModel::Low, 1);
  // Differs from the first record only in an exponent letter, so both records must produce the
  // same example_line.
  ElementFields second = ExampleElement();
  second.coefficients[0] = " 0.9376512004D+04";  // written with "E"
  WriteBytes(dir_ / "lowprec/mars.1997", ExampleHeader("2450449.5") +
                                             ElementRecordBytes(ExampleElement()) +
                                             ElementRecordBytes(second));
  // Two records as in mars.1997. The index must therefore give ixa 0 for mars.1997 and ixa 2 for
  // mars.1998.
  WriteBytes(dir_ / "lowprec/mars.1998", ExampleHeader("2450814.5") +
                                             ElementRecordBytes(SampleElement(1, 1998)) +
                                             ElementRecordBytes(SampleElement(2, 1998)));
  // The last record of the last file read. Its line also has to close the whole array, and its
  // plain, distinct values show up a swapped group or sign.
  ElementFields last;
  last.t0 = "2458849.5";
  last.coefficients = {
      " 0.1000000000E+01", " 0.2000000000E+01", " 0.3000000000E+01", " 0.4000000000E+01",
      " 0.5000000000E+01", " 0.6000000000E+01", " 0.1000000000E+00", " 0.2000000000E+00",
      " 0.3000000000E+00", " 0.4000000000E+00", "-0.1000000000E+01", "-0.2000000000E+01",
      "-0.3000000000E+01", "-0.4000000000E+01", "-0.5000000000E+01", "-0.6000000000E+01",
      "-0.1000000000E+00", "-0.2000000000E+00", "-0.3000000000E+00", "-0.4000000000E+00"};
  WriteBytes(dir_ / "lowprec/uranus.2020",
             HeaderRecordBytes(testing::SampleHeader(4, 5, 2020, 1)) + ElementRecordBytes(last));

  Run(PrecisionModel::Low);

  const std::string ixsat = Unit("ixsat.pas");
  // Compares only the part built from the worked example, as later planets and years hold sample
  // data. If the marker were absent, find would return npos, substr would yield the whole unit and
  // the comparison would fail.
  EXPECT_EQ(ixsat.substr(0, ixsat.find("// mars.1999")),
            "unit ixsat;\r\n"
            "interface\r\n"
            "Type Tsatix = record\r\n"
            "          idn : array [1..8] of integer;\r\n"
            "          freq : array [1..8] of double;\r\n"
            "          dellt : array [1..8] of double;\r\n"
            "          djori : double;\r\n"
            "          ienrf : integer; // nb. elem.\r\n"
            "          ixa : integer; // debut dans elem.\r\n"
            "end;\r\n"
            "const\r\n"
            "ixelem : array[1..4,1..24] of Tsatix = (\r\n"
            "(\r\n"
            "// mars.1997\r\n"
            "(idn : (401,402,0,0,0,0,0,0); freq : (0.5,0.25,0,0,0,0,0,0); dellt : "
            "(1.5,3,0,0,0,0,0,0);  djori : 2450449.5;  ienrf : 2;  ixa : 0),\r\n"
            "// mars.1998\r\n"
            "(idn : (401,402,0,0,0,0,0,0); freq : (0.5,0.25,0,0,0,0,0,0); dellt : "
            "(1.5,3,0,0,0,0,0,0);  djori : 2450814.5;  ienrf : 2;  ixa : 2),\r\n");

  // Coefficients are separated by a bare comma. The blank after some commas is the first character
  // of a positive coefficient, so a negative one follows its comma directly.
  const std::string example_line =
      "( t0 : 2450449.5 ; cmx : ( 0.9376512004E+04, 0.1000000000E+01,-0.2500000000E-03, "
      "0.0000000000E+00, 0.1234567890E-05,-0.9876543210E-07); cfx : ( 0.1000000000E+00, "
      "0.2000000000E+00, 0.3000000000E+00, 0.4000000000E+00); cmy : ( 0.2345678901E+04,"
      "-0.1000000000E+01, 0.2500000000E-03, 0.0000000000E+00,-0.1234567890E-05, "
      "0.9876543210E-07); cfy : (-0.1000000000E+00,-0.2000000000E+00,-0.3000000000E+00,"
      "-0.4000000000E+00)),\r\n";
  const std::string elsat = Unit("elsat.pas");
  EXPECT_EQ(elsat.substr(0, elsat.find("// mars.1998")),
            "unit elsat;\r\n"
            "interface\r\n"
            "type Tsatel = record\r\n"
            "                 t0  : double;\r\n"
            "                 cmx : array [1..6] of single;\r\n"
            "                 cfx : array [1..4] of single;\r\n"
            "                 cmy : array [1..6] of single;\r\n"
            "                 cfy : array [1..4] of single;\r\n"
            "     end;\r\n"
            "const\r\n"
            "elem : array[1..6456] of Tsatel = (\r\n"
            "// mars.1997\r\n" +
                example_line + example_line);

  // Three parentheses end the last element: one closes cfy, one the record and one the array. The
  // earlier element lines end in two and a comma.
  const std::string ending =
      "( t0 : 2458849.5 ; cmx : ( 0.1000000000E+01, 0.2000000000E+01, 0.3000000000E+01, "
      "0.4000000000E+01, 0.5000000000E+01, 0.6000000000E+01); cfx : ( 0.1000000000E+00, "
      "0.2000000000E+00, 0.3000000000E+00, 0.4000000000E+00); cmy : (-0.1000000000E+01,"
      "-0.2000000000E+01,-0.3000000000E+01,-0.4000000000E+01,-0.5000000000E+01,"
      "-0.6000000000E+01); cfy : (-0.1000000000E+00,-0.2000000000E+00,-0.3000000000E+00,"
      "-0.4000000000E+00)));\r\n"
      "// Total elements =98\r\n"  // 94 files of one record, two of two
      "implementation\r\n"
      "end.\r\n";
  // Stops the test when the unit is too short, because the unsigned subtraction in the next line
  // would wrap around and substr would throw.
  ASSERT_GE(elsat.size(), ending.size());
  EXPECT_EQ(elsat.substr(elsat.size() - ending.size()), ending);
}

// Expected results for one model, spelled out as literals so that a wrong entry in the program's
// own tables cannot confirm itself.
struct ModelCase {
  PrecisionModel model;
  int first_year;
  std::string directory;
  int files;
  // Twelve lines up to the ixelem declaration, an opening line for each of four planets, two lines
  // per file and three closing lines. For 104 files that is 12 + 4 + 208 + 3 = 227.
  std::size_t ixsat_lines;
  std::string first_status;
  std::string ixelem_line;  // the declaration with the years per planet
  std::string elem_line;    // the declaration with the model's bound
};

// GoogleTest finds this overload through the argument's namespace, and a failing case is then
// shown by its model alone.
void PrintTo(const ModelCase& c, std::ostream* out) { PrintTo(c.model, out); }

class ModelRunTest : public RunTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelRunTest, ReadsEveryFileAndWritesBothUnitsWhole) {
  const ModelCase& c = GetParam();
  constexpr int kRecords = 2;
  WriteSet(c.model, kRecords);
  // One file with a single record, in the middle of a planet.
  WriteBytes(dir_ / CoefficientPath(c.model, 2, 2004), testing::SampleCoefficientFile(2, 2004, 1));
  Run(c.model);

  // Two records per file, less the one missing from the shortened file: 104 files give 207
  // elements, 96 give 191.
  const std::size_t elements = static_cast<std::size_t>(c.files * kRecords - 1);
  const std::vector<std::string> ixsat = Lines("ixsat.pas");
  const std::vector<std::string> elsat = Lines("elsat.pas");
  // Both sizes are asserted, not just expected, since the indexing below relies on them and would
  // run past the vectors if lines were missing.
  ASSERT_EQ(ixsat.size(), c.ixsat_lines);
  ASSERT_EQ(elsat.size(), 11 + static_cast<std::size_t>(c.files) + elements + 3);
  EXPECT_EQ(ixsat[11], c.ixelem_line);
  EXPECT_EQ(elsat[10], c.elem_line);
  EXPECT_EQ(ixsat[ixsat.size() - 3], ");");
  EXPECT_EQ(ixsat[ixsat.size() - 2], "implementation");
  EXPECT_EQ(ixsat.back(), "end.");
  EXPECT_EQ(elsat[elsat.size() - 3], "// Total elements =" + std::to_string(elements));
  EXPECT_EQ(elsat[elsat.size() - 2], "implementation");
  EXPECT_EQ(elsat.back(), "end.");

  // Status: one text per file in reading order, each repainted; then done.
  ASSERT_EQ(statuses_.size(), static_cast<std::size_t>(c.files) + 1);
  EXPECT_EQ(statuses_.front(), c.first_status);
  EXPECT_EQ(statuses_[statuses_.size() - 2], "Processing file: uranus 2020");
  EXPECT_EQ(statuses_.back(), "Processing Complete...");
  // One repaint per file. The closing text is recorded without one, which is why there is one
  // status more than repaints.
  EXPECT_EQ(repaints_, c.files);

  // ixsat: per planet a "(" line, then comment and index line per file,
  // ixa counting the element lines before, terminators closing planets.
  std::size_t line = 12;
  std::int32_t ixa = 0;
  // The first line after the eleven that end with the elem declaration. This cursor and line
  // advance separately, because a file takes two lines in ixsat but one line plus its records in
  // elsat.
  std::size_t element_line = 11;
  for (int planet = 1; planet <= 4; ++planet) {
    const Planet& p = PlanetTable[static_cast<std::size_t>(planet - 1)];
    EXPECT_EQ(ixsat[line++], "(");
    for (int year = c.first_year; year <= 2020; ++year) {
      const std::string name = std::string(p.base_name) + "." + std::to_string(year);
      EXPECT_EQ(ixsat[line++], "// " + name);
      const std::string& index = ixsat[line++];
      // The first parenthesis closes the record, and a planet's last year adds one for the planet.
      // The last planet takes no comma, since the line after it is the ");" that closes ixelem.
      const std::string terminator = year != kLastYear ? ")," : (planet == 4 ? "))" : ")),");
      EXPECT_TRUE(index.ends_with(";  ixa : " + std::to_string(ixa) + terminator)) << index;
      // Entries past K are zero, whatever the planet before filled in.
      std::string zeros;
      // One ",0" for each unused entry of the eight, so a planet with five satellites must show
      // ",0,0,0" at the end of its lists.
      for (int i = p.satellite_count; i < 8; ++i) zeros += ",0";
      EXPECT_NE(index.find(zeros + "); freq : ("), std::string::npos) << index;
      EXPECT_NE(index.find(zeros + ");  djori : "), std::string::npos) << index;
      if (p.satellite_count < 8) {
        // A further zero before the padding would mean that the last real entry was lost or
        // written as zero.
        EXPECT_EQ(index.find(zeros + ",0);"), std::string::npos) << index;
      }

      EXPECT_EQ(elsat[element_line++], "// " + name);
      const int records = planet == 2 && year == 2004 ? 1 : kRecords;
      for (int r = 0; r < records; ++r) {
        const bool very_last = planet == 4 && year == kLastYear && r == records - 1;
        EXPECT_TRUE(elsat[element_line++].ends_with(very_last ? ")));" : ")),"));
      }
      // Advanced only after the file's own index line was checked, because ixa excludes the file's
      // own records. In the low model the last file thus has ixa 191 - 2 = 189.
      ixa += records;
    }
  }
  // Both cursors must stop exactly at the three closing lines, which rules out extra lines after
  // the last planet.
  EXPECT_EQ(line, ixsat.size() - 3);
  EXPECT_EQ(element_line, elsat.size() - 3);
  std::vector<std::string> expected{"elsat.pas", "ixsat.pas", c.directory};
  // The folder name sorts differently per model: higprec falls between the two units, lowprec
  // after them.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RootEntries(), expected);  // no temporary or backup left
}

// Years run from the model's first to 2020 for four planets: 1995 gives 26 years and 104 files,
// 1997 gives 24 years and 96 files.
INSTANTIATE_TEST_SUITE_P(Models, ModelRunTest,
                         ::testing::Values(ModelCase{PrecisionModel::High, 1995, "higprec", 104,
                                                     227, "Processing file: mars 1995",
                                                     "ixelem : array[1..4,1..26] of Tsatix = (",
                                                     "elem : array[1..21058] of Tsatel = ("},
                                           ModelCase{PrecisionModel::Low, 1997, "lowprec", 96, 211,
                                                     "Processing file: mars 1997",
                                                     "ixelem : array[1..4,1..24] of Tsatix = (",
                                                     "elem : array[1..6456] of Tsatel = ("}));

TEST_F(ConversionRunTest, RunsOverUnchangedInputsWriteIdenticalUnits) {
  WriteSet(PrecisionModel::High, 3);
  Run(PrecisionModel::High);
  const std::string ixsat = Unit("ixsat.pas");
  const std::string elsat = Unit("elsat.pas");
  // This run finds units already in place, so it also covers replacing existing files.
  Run(PrecisionModel::High);
  EXPECT_EQ(Unit("ixsat.pas"), ixsat);
  EXPECT_EQ(Unit("elsat.pas"), elsat);
}

// The units' number forms always use the point, whatever the process's
// decimal mark.
TEST_F(ConversionRunTest, IgnoresTheProcessDecimalMark) {
  WriteSet(PrecisionModel::Low, 1);
  Run(PrecisionModel::Low);
  const std::string ixsat = Unit("ixsat.pas");
  SetDecimalMark(',');
  Run(PrecisionModel::Low);
  // The mark is shared by the whole process, so it goes back to the point before other tests run.
  SetDecimalMark('.');
  EXPECT_EQ(Unit("ixsat.pas"), ixsat);
  // Shows that the data holds fractions. With whole numbers alone the comparison above would pass
  // under either mark.
  EXPECT_NE(ixsat.find("1.25,2.25,0,0"), std::string::npos);
}

// A unit that is a symbolic link (say into the Pascal program's sources)
// stays one: the file it names is replaced, in its own directory, and a
// dangling link gets the file it names.
TEST_F(ConversionRunTest, UnitsThatAreLinksStayLinksToReplacedFiles) {
  WriteSet(PrecisionModel::Low, 1);
  std::filesystem::create_directory(dir_ / "src");
  WriteBytes(dir_ / "src/ix_generated.pas", "old ixsat");
  std::error_code error;
  // The relative target counts from the link's own folder, the root, and not from the current
  // directory.
  std::filesystem::create_symlink("src/ix_generated.pas", dir_ / "ixsat.pas", error);
  // Windows lets only privileged users make symbolic links; wine none.
  if (error) GTEST_SKIP() << "no symbolic link here: " << error.message();
  std::filesystem::create_symlink("src/el_generated.pas", dir_ / "elsat.pas");  // dangling
  Run(PrecisionModel::Low);
  // is_symlink looks at the name itself. Had the run renamed a new file over the link, this would
  // be a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "ixsat.pas"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "elsat.pas"));
  EXPECT_TRUE(testing::ReadBytes(dir_ / "src/ix_generated.pas").starts_with("unit ixsat;\r\n"));
  EXPECT_TRUE(testing::ReadBytes(dir_ / "src/el_generated.pas").starts_with("unit elsat;\r\n"));
  EXPECT_EQ(RootEntries(), (std::vector<std::string>{"elsat.pas", "ixsat.pas", "lowprec", "src"}));
  // The new files are made beside the link targets, so leftovers would show here and not in the
  // root listing.
  std::vector<std::string> in_src;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "src")) {
    in_src.push_back(entry.path().filename().string());
  }
  std::sort(in_src.begin(), in_src.end());
  EXPECT_EQ(in_src, (std::vector<std::string>{"el_generated.pas", "ix_generated.pas"}));
}

TEST_F(ConversionRunTest, WithoutAFileSystemWorksInTheCurrentDirectory) {
  WriteSet(PrecisionModel::Low, 1);
  const std::filesystem::path before = std::filesystem::current_path();
  // The run gets no file system here and has to find lowprec through the process's current
  // directory, which is put back right after it.
  std::filesystem::current_path(dir_.Path());
  ConversionRun(PrecisionModel::Low, Status());
  std::filesystem::current_path(before);
  EXPECT_EQ(statuses_.back(), "Processing Complete...");
  EXPECT_TRUE(Unit("elsat.pas").ends_with("// Total elements =96\r\nimplementation\r\nend.\r\n"));
}

}  // namespace
}  // namespace keldo
