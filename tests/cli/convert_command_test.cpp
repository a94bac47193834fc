// tavrune-convert end to end: the built binary run as a child process over
// small sample data sets, its standard error and exit status compared
// exactly. A failed run must leave the units that were there before
// byte-identical and leave no file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "keldo/io/posix_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"
#include "sample_data_set.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/command_wraps.hpp"
#include "support/companion_failure.hpp"
#include "support/earlier_units.hpp"
#include "support/ordinary_user.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_names.hpp"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using testing::Failure;
using testing::Listing;
using testing::ProcessResult;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using namespace std::string_literals;  // "\0" inside texts

// Expected values below rest on this number: the stray byte after the last record is reported as
// record 3, a file cut 100 bytes after two record lengths breaks in record 2, and 96 files of 2
// records give the 192 elements looked for in elsat.pas.
constexpr int kRecordsPerFile = 2;
using testing::kOldElsat;
using testing::kOldIxsat;

// The working directory matters to the tests that give no -C, where the program has to find the
// data set in its current directory.
ProcessResult Convert(const std::vector<std::string>& arguments,
                      const fs::path& working_directory = {}) {
  return testing::RunProcess(testing::TargetProgram(KELDO_CONVERT_BINARY, arguments),
                             working_directory);
}

// Offsets of the fields inside an element record.
std::size_t T0() { return 20; }
// `i` counts from 1, as in the messages. Cmx(2) is 29 + 17 = 46; the six cmx fields fill bytes 29
// to 130, and `i` = 0 would wrap around below zero before the multiplication.
std::size_t Cmx(int i) { return 29 + 17 * static_cast<std::size_t>(i - 1); }
// Four fields of 17 bytes, from 131 to 198, directly behind the last cmx.
std::size_t Cfx(int i) { return 131 + 17 * static_cast<std::size_t>(i - 1); }
// Six fields again, from 199 to 300.
std::size_t Cmy(int i) { return 199 + 17 * static_cast<std::size_t>(i - 1); }
// Four fields from 301 on. Cfy(4) is 301 + 51 = 352, so its last byte lies at 368, the offset the
// carriage return row is named after.
std::size_t Cfy(int i) { return 301 + 17 * static_cast<std::size_t>(i - 1); }

// Overwrites bytes of element record `record` (from 1) of a file.
void PatchRecord(const fs::path& file, int record, std::size_t offset, const std::string& bytes) {
  std::string content = ReadBytes(file);
  // The header takes the place of record 0, so element record 1 starts at one RecordSize. As many
  // bytes are overwritten as are given, which keeps the file's length; a text longer than its
  // field would run into the next one.
  content.replace(static_cast<std::size_t>(record) * RecordSize + offset, bytes.size(), bytes);
  WriteBytes(file, content);
}

// Replaces the header record of a file of planet `planet_number` and `year`
// by a valid header whose words `edit` has changed.
void RewriteHeader(const fs::path& file, int planet_number, int year,
                   const std::function<void(std::vector<std::string>&)>& edit) {
  // Planet numbers count from 1 and the table from 0. The satellite count has to come from the
  // table so that the header is right for this planet before it is edited.
  const Planet& planet = PlanetTable[static_cast<std::size_t>(planet_number - 1)];
  std::vector<std::string> words =
      testing::SampleHeader(planet_number, planet.satellite_count, year, kRecordsPerFile).Words();
  // The words start out valid, so what `edit` does is the only fault in the file and the expected
  // message can name exactly one field.
  edit(words);
  std::string content = ReadBytes(file);
  // Covers exactly the header record; the element records are not touched.
  content.replace(0, RecordSize, testing::HeaderRecordBytes(words));
  WriteBytes(file, content);
}

// A data set with units from an earlier run beside it.
class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    sample::WriteSampleModel(dir_.Path(), PrecisionModel::Low,
                             {.records_per_file = kRecordsPerFile});
    // Texts no conversion would produce, so a test can tell a unit that was kept from one that was
    // written again with the same data.
    WriteBytes(dir_ / "ixsat.pas", kOldIxsat);
    WriteBytes(dir_ / "elsat.pas", kOldElsat);
  }

  fs::path Input(const std::string& name) const { return dir_ / "lowprec" / name; }
  std::string Root() const { return dir_.Path().string(); }

  // Compares whole contents, so a unit that was emptied, cut short or half written fails as surely
  // as one that was replaced.
  void ExpectEarlierUnitsKept() const {
    EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), kOldIxsat);
    EXPECT_EQ(ReadBytes(dir_ / "elsat.pas"), kOldElsat);
  }

  TempDir dir_;
};

// ---------------------------------------------------------------------------
// Bad input: each row damages the data set, then the run must fail with the
// exact text and exit 1, keeping the earlier units and adding no file.

struct BadInput {
  // Used as the test's name too, so it must be unique and made of letters, digits or underscores.
  const char* name;
  // Gets the folder of the data files and may do anything to it; one row removes the whole folder.
  std::function<void(const fs::path& lowprec)> damage;
  // The complete standard error of a conversion, but only the beginning of that of --check, which
  // reads on after the first problem.
  std::string expected_stderr;
  bool needs_unprivileged = false;  // permission bits do not stop root
};

// Gives GoogleTest the row's name to print; without it a failure would show the bytes of the
// struct.
void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

class BadInputTest : public ConvertCommand, public ::testing::WithParamInterface<BadInput> {};

// Runs the same damaged set twice, first converting and then with --check. Both must start with
// the same message, exit with 1 and leave the folder as the damage left it.
TEST_P(BadInputTest, FailsWithItsMessageAndKeepsTheEarlierUnits) {
  const BadInput& row = GetParam();
  row.damage(dir_ / "lowprec");
  // Listed after the damage, so that files the row removed or added are not counted as changes
  // made by the program.
  const std::set<std::string> before = Listing(dir_.Path());

  std::vector<std::string> argv =
      testing::TargetProgram(KELDO_CONVERT_BINARY, {"--quiet", "-C", Root()});
  // The mode is opened and the folder handed to nobody, so that this user can work in it.
  // Otherwise a lack of rights on the folder itself could fail the run before the unreadable file
  // is reached.
  if (row.needs_unprivileged && testing::IsRoot()) {
    // Permission bits do not stop root: the row runs as nobody.
    fs::permissions(dir_.Path(), fs::perms(0755));
    ASSERT_TRUE(testing::GiveToNobody(dir_.Path()));
    argv = testing::AsOrdinaryUser(argv);
  }
  const ProcessResult result = testing::RunProcess(argv);

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, row.expected_stderr);
  EXPECT_EQ(result.out, "");
  ExpectEarlierUnitsKept();
  EXPECT_EQ(Listing(dir_.Path()), before);

  // --check reports the same first problem, and goes on.
  std::vector<std::string> check = argv;
  // Counts back from the end because the words in front vary: the program's path and what the
  // wrappers put before it. The last three are --quiet, -C and the folder, so --check becomes the
  // program's first argument. A change to that list must keep the 3 in step.
  check.insert(check.end() - 3, "--check");
  const ProcessResult checked = testing::RunProcess(check);
  EXPECT_EQ(checked.exit_code, 1);
  // Only the beginning is compared. A row such as the missing planet directory spoils many files,
  // and --check reports the others after the first.
  EXPECT_EQ(checked.err.substr(0, row.expected_stderr.size()), row.expected_stderr);
  // The number of problems differs by row, but the number of files does not: missing and
  // unreadable files are counted among the 96.
  EXPECT_TRUE(checked.out.ends_with(" in 96 files\n")) << checked.out;
  EXPECT_EQ(Listing(dir_.Path()), before);
}

// The fixture writer's header of mars is: SAT HDR 101 102 1.25 2.25 1.5 2.5
// <ienrf> <djori>; the words below are indices into that list.
const BadInput kBadInputs[] = {
    // Files of the wrong size.
    {"TruncatedInsideARecord",
     [](const fs::path& d) { fs::resize_file(d / "mars.1997", 2 * RecordSize + 100); },
     Failure("lowprec/mars.1997: record 2: Read beyond end of file.")},
    {"TruncatedInsideTheHeader",
     [](const fs::path& d) { fs::resize_file(d / "jupiter.1997", 200); },
     Failure("lowprec/jupiter.1997: header: Read beyond end of file.")},
    {"HeaderOnly", [](const fs::path& d) { fs::resize_file(d / "saturne.2003", RecordSize); },
     Failure("lowprec/saturne.2003: record 1: Read beyond end of file.")},
    {"EmptyFile", [](const fs::path& d) { fs::resize_file(d / "uranus.2020", 0); },
     Failure("lowprec/uranus.2020: header: Read beyond end of file.")},
    {"StrayLineEndAfterTheLastRecord",
     [](const fs::path& d) { WriteBytes(d / "mars.1998", ReadBytes(d / "mars.1998") + "\n"); },
     Failure("lowprec/mars.1998: record 3: Read beyond end of file.")},

    // Files that are missing or cannot be read.
    {"MissingFile", [](const fs::path& d) { fs::remove(d / "jupiter.2010"); },
     Failure("lowprec/jupiter.2010: File not found.")},
    {"MissingPlanetDirectory", [](const fs::path& d) { fs::remove_all(d); },
     Failure("lowprec/mars.1997: Invalid filename.")},
    // Raw control bytes of a data file reach the terminal escaped (as in
    // the rows below: a tab, a carriage return, a NUL).
    {"ControlBytesInAField",
     [](const fs::path& d) { PatchRecord(d / "mars.1998", 1, Cmx(2), " 0.1\x1b[2J\t        "); },
     Failure("lowprec/mars.1998: record 1, cmx[2]: ' 0.1\\033[2J\\t        ' is not a valid "
             "floating point value.")},
    // A terminal is no file to read, like any other node (code 1).
    {"FileIsATerminal",
     [](const fs::path& d) {
       // The data file has to go first, since a link cannot be created over an existing name.
       fs::remove(d / "mars.2001");
       fs::create_symlink("/dev/tty", d / "mars.2001");
     },
     Failure("lowprec/mars.2001: I/O error 1.")},
    {"FileIsADirectory",
     [](const fs::path& d) {
       // Here too the file makes room first. The directory exists under the right name, so the
       // failure is one of access and not of a missing file.
       fs::remove(d / "mars.1999");
       fs::create_directory(d / "mars.1999");
     },
     Failure("lowprec/mars.1999: File access denied.")},
    {"DanglingSymbolicLink",
     [](const fs::path& d) {
       fs::remove(d / "mars.2000");
       // The relative target is looked up in the data folder, where nothing has that name. The
       // link itself exists, yet the message is that of a missing file.
       fs::create_symlink("no-such-file", d / "mars.2000");
     },
     Failure("lowprec/mars.2000: File not found.")},
    {"UnreadableFile", [](const fs::path& d) { fs::permissions(d / "mars.2001", fs::perms::none); },
     Failure("lowprec/mars.2001: File access denied."), /*needs_unprivileged=*/true},

    // Header records.
    {"HeaderWithTooFewWords",
     [](const fs::path& d) {
       // Takes away djori, the last of the ten words. A missing word is read as an empty text,
       // hence the empty quotes in the message.
       RewriteHeader(d / "mars.1997", 1, 1997, [](auto& words) { words.pop_back(); });
     },
     Failure("lowprec/mars.1997: header, djori: '' is not a valid floating point value.")},
    {"HeaderIntegerWithTrailingGarbage",
     [](const fs::path& d) {
       // Index 3 is idn[2]: two leading words and idn[1] come before it.
       RewriteHeader(d / "mars.2005", 1, 2005, [](auto& words) { words[3] = "102x"; });
     },
     Failure("lowprec/mars.2005: header, idn[2]: '102x' is not a valid integer value.")},
    {"HeaderRealWithTrailingGarbage",
     [](const fs::path& d) {
       // Index 4 is freq[1]. The number in front of the semicolon is valid, so this shows that the
       // whole word has to be a number.
       RewriteHeader(d / "mars.2006", 1, 2006, [](auto& words) { words[4] = "1.25;"; });
     },
     Failure("lowprec/mars.2006: header, freq[1]: '1.25;' is not a valid floating point value.")},
    {"HeaderRealWithDExponent",
     [](const fs::path& d) {
       // The D exponent is turned into E for the coefficients, as the rows for element records
       // show, but not for the header.
       RewriteHeader(d / "mars.2007", 1, 2007, [](auto& words) { words[9] = "0.24504495D+07"; });
     },
     Failure("lowprec/mars.2007: header, djori: '0.24504495D+07' is not a valid floating point "
             "value.")},
    {"HeaderTabJoinsTwoWords",
     [](const fs::path& d) {
       RewriteHeader(d / "mars.2008", 1, 2008, [](auto& words) {
         // Joins idn[1] and idn[2] with a tab and drops the second. Words are split at spaces and
         // not at tabs, so both numbers arrive as one word and idn[1] fails before the words that
         // moved up by one are reached.
         words[2] += "\t" + words[3];
         words.erase(words.begin() + 3);
       });
     },
     Failure("lowprec/mars.2008: header, idn[1]: '101\\t102' is not a valid integer value.")},
    {"HeaderRealTooLargeForADouble",
     [](const fs::path& d) {
       // Index 7 is dellt[2]. The largest double is about 1.8E308, so 1E309 is well formed but out
       // of range and gets the overflow message instead of the one for invalid text.
       RewriteHeader(d / "mars.2009", 1, 2009, [](auto& words) { words[7] = "1E309"; });
     },
     Failure("lowprec/mars.2009: header, dellt[2]: Floating point overflow.")},

    // Element records.
    {"CoefficientWithTrailingGarbage",
     [](const fs::path& d) { PatchRecord(d / "saturne.2004", 2, Cmy(3), " 0.12D+01x       "); },
     // The quote shows the field after its first "D" became "E".
     Failure("lowprec/saturne.2004: record 2, cmy[3]: ' 0.12E+01x       ' is not a valid "
             "floating point value.")},
    {"T0WithDExponent",
     [](const fs::path& d) { PatchRecord(d / "mars.2003", 1, T0(), "2.4504D+6"); },
     Failure("lowprec/mars.2003: record 1, t0: '2.4504D+6' is not a valid floating point value.")},
    {"CoefficientWithLowerCaseD",
     [](const fs::path& d) { PatchRecord(d / "jupiter.1999", 1, Cfx(2), " 0.1234567890d+01"); },
     Failure("lowprec/jupiter.1999: record 1, cfx[2]: ' 0.1234567890d+01' is not a valid "
             "floating point value.")},
    {"CoefficientWithTwoDs",
     [](const fs::path& d) { PatchRecord(d / "jupiter.2000", 2, Cmx(6), " 0.12345D789D+01 "); },
     Failure("lowprec/jupiter.2000: record 2, cmx[6]: ' 0.12345E789D+01 ' is not a valid "
             "floating point value.")},
    {"TabInsideACoefficient",
     [](const fs::path& d) { PatchRecord(d / "uranus.1997", 1, Cmx(4), " 0.12345\t7890E+01"); },
     Failure("lowprec/uranus.1997: record 1, cmx[4]: ' 0.12345\\t7890E+01' is not a valid "
             "floating point value.")},
    {"CoefficientTooLargeForASingle",
     [](const fs::path& d) { PatchRecord(d / "uranus.1998", 2, Cmx(1), " 0.1000000000E+40"); },
     Failure("lowprec/uranus.1998: record 2, cmx[1]: Floating point overflow.")},
    {"T0TooLargeForADouble",
     [](const fs::path& d) { PatchRecord(d / "uranus.1999", 1, T0(), "1E400    "); },
     Failure("lowprec/uranus.1999: record 1, t0: Floating point overflow.")},
    {"CarriageReturnAtOffset368",
     [](const fs::path& d) { PatchRecord(d / "jupiter.2001", 2, Cfy(4), " 0.1234567890E+0\r\n"); },
     Failure("lowprec/jupiter.2001: record 2, cfy[4]: ' 0.1234567890E+0\\r' is not a valid "
             "floating point value.")},
    {"NonAsciiByteInACoefficient",
     [](const fs::path& d) { PatchRecord(d / "saturne.1997", 1, Cmy(1), " 0.1234567890E+0\xb2"); },
     Failure("lowprec/saturne.1997: record 1, cmy[1]: ' 0.1234567890E+0\xb2' is not a valid "
             "floating point value.")},
    {"NulInsideACoefficient",
     [](const fs::path& d) {
       // The literal is split because "\0" directly before 56 would be read as the octal escape
       // \056. The suffix s keeps the length: as a plain C string the text would end at the NUL.
       // With it, 7 + 1 + 9 bytes fill the 17 of the field.
       PatchRecord(d / "saturne.1998", 2, Cfy(1),
                   " 0.1234\0"
                   "56789E+01"s);
     },
     Failure("lowprec/saturne.1998: record 2, cfy[1]: ' 0.1234\\00056789E+01' is not a valid "
             "floating point value.")},
    {"NulInsideT0",
     [](const fs::path& d) {
       // Five digits, the NUL and three more characters make up the nine bytes of t0, from 20 to
       // 28. The message shows the NUL as \000, so the 9 behind it stays readable.
       PatchRecord(d / "saturne.1999", 1, T0(),
                   "24504\0"
                   "9.5"s);
     },
     Failure("lowprec/saturne.1999: record 1, t0: '24504\\0009.5' is not a valid floating "
             "point value.")},
};

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& row_info) {
                           // Names each test after its row instead of its index, so adding a row
                           // does not rename the others.
                           return std::string(row_info.param.name);
                         });

// ---------------------------------------------------------------------------
// --check: every problem of a set, one line each, in the order a run reads
// them, then a summary; nothing written.

TEST_F(ConvertCommand, CheckReportsEveryProblemOfEveryFile) {
  const fs::path d = dir_ / "lowprec";
  // Three problems in one file, two of them in the same record: neither a bad field nor a bad
  // record ends the checking of a file.
  PatchRecord(d / "mars.1998", 1, Cmx(2), " 0.12D+01x       ");
  PatchRecord(d / "mars.1998", 1, Cfy(4), " 0.1000000000E+40");
  PatchRecord(d / "mars.1998", 2, T0(), "1E400    ");
  // Two bad words in one header, each of which has to get its own line.
  RewriteHeader(d / "jupiter.2001", 2, 2001, [](auto& words) {
    words[3] = "202x";
    words.back() = "2451909.5;";
  });
  // A file that is not there counts as one problem, and the files after it are still read.
  fs::remove(d / "jupiter.2010");
  const std::string saturne = ReadBytes(d / "saturne.2004");
  // Keeps the header, record 1 and 100 bytes of record 2, so the end of the file falls inside
  // record 2.
  WriteBytes(d / "saturne.2004", saturne.substr(0, 2 * RecordSize + 100));
  // Only the first D is turned into E, so the second one remains in the quoted text and makes it
  // invalid.
  PatchRecord(d / "uranus.2020", 2, Cmy(6), " 0.12345D789D+01 ");
  const std::set<std::string> before = Listing(dir_.Path());

  const ProcessResult result = Convert({"--check", "--quiet", "-C", Root()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            Failure("lowprec/mars.1998: record 1, cmx[2]: ' 0.12E+01x       ' is not a valid "
                    "floating point value.") +
                Failure("lowprec/mars.1998: record 1, cfy[4]: Floating point overflow.") +
                Failure("lowprec/mars.1998: record 2, t0: Floating point overflow.") +
                Failure("lowprec/jupiter.2001: header, idn[2]: '202x' is not a valid integer "
                        "value.") +
                Failure("lowprec/jupiter.2001: header, djori: '2451909.5;' is not a valid "
                        "floating point value.") +
                Failure("lowprec/jupiter.2010: File not found.") +
                Failure("lowprec/saturne.2004: record 2: Read beyond end of file.") +
                Failure("lowprec/uranus.2020: record 2, cmy[6]: ' 0.12345E789D+01 ' is not a "
                        "valid floating point value."));
  // The sum is 3 for mars.1998, 2 for jupiter.2001 and 1 each for jupiter.2010, saturne.2004 and
  // uranus.2020. The problems go to standard error and the summary alone to standard output.
  EXPECT_EQ(result.out, "8 problems in 96 files\n");
  EXPECT_EQ(Listing(dir_.Path()), before);
  ExpectEarlierUnitsKept();
}

// A file with more problems than --check quotes of one file (a data
// folder's link to a key file): the first 20, then how many more; the
// next file's problems are quoted again, and the summary counts all.
TEST_F(ConvertCommand, CheckQuotesAtMostTwentyProblemsOfAFile) {
  const fs::path d = dir_ / "lowprec";
  for (int record = 1; record <= 2; ++record) {
    // With the cmy fields of the next line, 12 bad fields in each of the two records make 24 in
    // this file, four more than are quoted.
    for (int i = 1; i <= 6; ++i) PatchRecord(d / "mars.1998", record, Cmx(i), " 0.1x            ");
    for (int i = 1; i <= 6; ++i) PatchRecord(d / "mars.1998", record, Cmy(i), " 0.1x            ");
  }
  // A single problem in the following file shows that the limit is counted anew for each file.
  PatchRecord(d / "mars.1999", 1, T0(), "1E400    ");
  std::string expected;
  for (int record = 1; record <= 2; ++record) {
    for (const char* field : {"cmx", "cmy"}) {
      for (int i = 1; i <= 6; ++i) {
        // Record 1 uses up 12 of the 20 quotes and the cmx fields of record 2 another 6, which
        // leaves 2 for cmy. The loops follow the order of the fields in a record, since the
        // messages come in that order.
        if (record == 2 && std::string(field) == "cmy" && i > 2) break;
        expected += Failure("lowprec/mars.1998: record " + std::to_string(record) + ", " + field +
                            "[" + std::to_string(i) +
                            "]: ' 0.1x            ' is not a valid floating point value.");
      }
    }
  }
  expected += Failure("lowprec/mars.1998: and 4 more in this file.");
  expected += Failure("lowprec/mars.1999: record 1, t0: Floating point overflow.");

  const ProcessResult result = Convert({"--check", "--quiet", "-C", Root()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, expected);
  // The 24 of mars.1998 and the one of mars.1999: problems that are not quoted still count.
  EXPECT_EQ(result.out, "25 problems in 96 files\n");
}

TEST_F(ConvertCommand, CheckOfASoundSetFindsNoProblem) {
  const ProcessResult quiet = Convert({"--check", "--quiet", "-C", Root()});
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.err, "");
  // The summary is the program's answer and not a status text, so --quiet does not hold it back.
  EXPECT_EQ(quiet.out, "no problems in 96 files\n");
  // Without --quiet, the run's status texts.
  const ProcessResult shown = Convert({"--check", "-C", Root()});
  EXPECT_TRUE(shown.err.starts_with("Processing file: mars 1997\n")) << shown.err;
  // The last file's line ends the output: --check does not print the "Processing Complete..." of a
  // conversion.
  EXPECT_TRUE(shown.err.ends_with("Processing file: uranus 2020\n")) << shown.err;
  ExpectEarlierUnitsKept();
}

// ---------------------------------------------------------------------------
// Failures on the units and the directory.

TEST_F(ConvertCommand, ReadOnlyUnitFailsBeforeTheFirstStatusText) {
  // Takes away the write permission and keeps the unit readable, so its content can still be
  // compared afterwards.
  fs::permissions(dir_ / "ixsat.pas",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::set<std::string> before = Listing(dir_.Path());
  const ProcessResult result = Convert({"-C", Root()});
  EXPECT_EQ(result.exit_code, 1);
  // Run without --quiet, so the absence of any "Processing file" line shows that the units are
  // examined before the first data file is announced.
  EXPECT_EQ(result.err, Failure("ixsat.pas: File access denied."));
  ExpectEarlierUnitsKept();
  EXPECT_EQ(Listing(dir_.Path()), before);
}

TEST_F(ConvertCommand, StatusTextsStopAtTheFailingFile) {
  // The second file of the second planet: far enough into the run that a whole planet and one more
  // file have been announced.
  fs::remove(Input("jupiter.1998"));
  const ProcessResult result = Convert({"-C", Root()});
  std::string expected;
  for (int year = 1997; year <= 2020; ++year) {
    expected += "Processing file: mars " + std::to_string(year) + "\n";
  }
  // The line for jupiter 1998 is expected although that file is missing: a file is announced
  // before it is opened.
  expected += "Processing file: jupiter 1997\nProcessing file: jupiter 1998\n";
  expected += Failure("lowprec/jupiter.1998: File not found.");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, expected);
  ExpectEarlierUnitsKept();
}

TEST_F(ConvertCommand, HighWithoutItsDirectoryFailsOnTheFirstFile) {
  const ProcessResult result = Convert({"--high", "--quiet", "-C", Root()});
  EXPECT_EQ(result.exit_code, 1);
  // The High set starts in 1995 where Low starts in 1997. A missing folder gives "Invalid
  // filename.", unlike a file missing from an existing folder, which gives "File not found."
  EXPECT_EQ(result.err, Failure("higprec/mars.1995: Invalid filename."));
  ExpectEarlierUnitsKept();
}

// A file cut short while it is read (a read ends early, through strace)
// is named once, not in the message and again in front of it.
TEST_F(ConvertCommand, AFileChangedWhileReadIsNamedOnce) {
  const std::string file = Input("mars.1997").string();
  // Makes the first read of this one file return 0 bytes, as at the end of a file, while the file
  // on disk keeps its full size. Sending strace's own report to /dev/null keeps it out of the
  // standard error that is compared below.
  const ProcessResult result = testing::RunProcess(testing::StraceWith(
      {"-o", "/dev/null", "-P", file, "-e", "trace=read", "-e", "inject=read:retval=0:when=1"})(
      testing::TargetProgram(KELDO_CONVERT_BINARY, {"--quiet", "-C", Root()})));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, Failure("lowprec/mars.1997: header: the file changed while it was read."));
  ExpectEarlierUnitsKept();
}

// Uses no fixture, since the program has to fail on the folder itself before any data set matters.
TEST(ConvertDirectory, MissingOrNotADirectoryIsNamed) {
  TempDir dir;
  WriteBytes(dir / "plain-file", "x");
  struct Row {
    fs::path directory;
    std::string failure;
  };
  // A name that does not exist and one that is a plain file must give the same text.
  const Row rows[] = {
      {dir / "missing", "Invalid filename."},
      {dir / "plain-file", "Invalid filename."},
  };
  for (const Row& row : rows) {
    const ProcessResult result = Convert({"-C", row.directory.string()});
    EXPECT_EQ(result.exit_code, 1);
    // The folder is named as it was given. As --quiet is not set, the exact comparison also shows
    // that no status text came first.
    EXPECT_EQ(result.err, Failure(row.directory.string() + ": " + row.failure));
  }
}

// ---------------------------------------------------------------------------
// Successful runs.

class ConvertModel : public ::testing::TestWithParam<PrecisionModel> {};

// The companion is thin over the core: the same units as a run in process,
// each status text on its own line, "Processing Complete..." last.
TEST_P(ConvertModel, WritesTheCoresUnitsAndEveryStatusText) {
  // Converts two equal data sets, one by the program and one by calling the core directly, and
  // compares the units byte by byte. The expected content therefore needs no copy in this test.
  const PrecisionModel model = GetParam();
  TempDir by_command;
  TempDir in_process;
  for (const TempDir* dir : {&by_command, &in_process}) {
    sample::WriteSampleModel(dir->Path(), model, {.records_per_file = kRecordsPerFile});
  }
  // Only one of the two units exists beforehand, so a single run covers both replacing a unit and
  // creating one.
  WriteBytes(by_command / "ixsat.pas", kOldIxsat);
  {
    // The inner block ends the life of `files` before the units it wrote are read and compared.
    PosixFileSystem files(in_process.Path());
    ConversionRun(model, StatusOperations{}, files);
  }

  const ProcessResult result = Convert(
      {model == PrecisionModel::High ? "--high" : "--low", "-C", by_command.Path().string()});

  std::string expected;
  for (const Planet& planet : PlanetTable) {
    // The first year depends on the model and the last does not. For Low, 4 planets with the years
    // 1997 to 2020 give 4 * 24 = 96 lines.
    for (int year = FirstYear(model); year <= kLastYear; ++year) {
      expected +=
          "Processing file: " + std::string(planet.base_name) + " " + std::to_string(year) + "\n";
    }
  }
  expected += "Processing Complete...\n";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, expected);
  EXPECT_EQ(result.out, "");
  for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
    EXPECT_EQ(ReadBytes(by_command / unit), ReadBytes(in_process / unit)) << unit;
  }
  // The command's folder had an extra file at the start, but both must now hold the same names, so
  // a leftover temporary in either shows.
  EXPECT_EQ(Listing(by_command.Path()), Listing(in_process.Path()));
}

INSTANTIATE_TEST_SUITE_P(Models, ConvertModel,
                         ::testing::Values(PrecisionModel::High, PrecisionModel::Low),
                         [](const ::testing::TestParamInfo<PrecisionModel>& model_info) {
                           // The names become part of the test names, where the bare parameter
                           // would give only an index.
                           return model_info.param == PrecisionModel::High ? "High" : "Low";
                         });

TEST_F(ConvertCommand, QuietPrintsNothing) {
  // Also covers the short option with its value in the same word.
  const ProcessResult result = Convert({"--quiet", "-C" + Root()});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  // Silence alone would also fit a program that did nothing, so the earlier unit must have been
  // replaced.
  EXPECT_NE(ReadBytes(dir_ / "ixsat.pas"), kOldIxsat);
}

// Status texts are progress only: a reader of standard error that goes away
// must not stop the conversion half-way, leaving its temporaries behind.
TEST_F(ConvertCommand, ConvertsOnWhenStandardErrorIsNoLongerRead) {
  // This helper returns only the exit code, so the result of the run has to be judged from the
  // files. A write to a pipe nobody reads normally raises SIGPIPE, which would end the program at
  // a status text.
  const int exit_code =
      testing::RunWithAbandonedStderr(testing::TargetProgram(KELDO_CONVERT_BINARY, {"-C", Root()}));
  EXPECT_EQ(exit_code, 0);
  // 96 files of 2 records each: the total shows that the conversion went through to the last file.
  EXPECT_NE(ReadBytes(dir_ / "elsat.pas").find("// Total elements =192\r\n"), std::string::npos);
  // Builds the full set of names the folder may hold, with the data files as they are on disk. A
  // temporary left beside the units or inside lowprec would make the sets differ.
  std::set<std::string> expected = {"ixsat.pas", "elsat.pas", "lowprec/"};
  for (const auto& entry : fs::directory_iterator(dir_ / "lowprec")) {
    expected.insert("lowprec/" + entry.path().filename().string());
  }
  EXPECT_EQ(Listing(dir_.Path()), expected);
}

TEST_F(ConvertCommand, DefaultsToLowInTheCurrentDirectory) {
  const ProcessResult result = Convert({"--quiet"}, dir_.Path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The second array bound tells the models apart: 1997 to 2020 are 24 years, while High, which
  // starts in 1995, has 26.
  EXPECT_NE(ReadBytes(dir_ / "ixsat.pas").find("ixelem : array[1..4,1..24] of Tsatix = (\r\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// The command line itself.

struct ArgumentCase {
  std::vector<std::string> arguments;
  int exit_code;
  // Only the beginning, so the rest of the help text can change freely. Empty means that standard
  // output must be empty, which the test checks separately.
  std::string out_begins;  // what standard output starts with
  std::string err;
};

// Puts each argument in quotes, so that an empty one, as in the row with -C and an empty text, can
// be seen in a failure message.
void PrintTo(const ArgumentCase& row, std::ostream* out) {
  for (const std::string& argument : row.arguments) *out << "'" << argument << "' ";
}

class ArgumentTest : public ConvertCommand, public ::testing::WithParamInterface<ArgumentCase> {};

// Run in the data set's directory: a wrong command line must convert nothing.
TEST_P(ArgumentTest, AnswersWithoutConverting) {
  const ArgumentCase& row = GetParam();
  const ProcessResult result = Convert(row.arguments, dir_.Path());
  // The rows expect 0 for an answered --help or --version and 2 for a wrong command line; 1 is
  // left to runs that fail.
  EXPECT_EQ(result.exit_code, row.exit_code);
  EXPECT_EQ(result.out.substr(0, row.out_begins.size()), row.out_begins);
  // Needed because the comparison above holds for any output when the expected beginning is empty.
  if (row.out_begins.empty()) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(result.err, row.err);
  // The working directory holds a complete data set, so a command line taken for a valid one would
  // convert it and replace these units.
  ExpectEarlierUnitsKept();
}

// Builds the whole of standard error for a wrong command line, so the rows state just the part
// that differs. It must match the text the program's option reader writes, line ends included.
std::string UsageError(const std::string& text) {
  return "tavrune-convert: " + text + "\nTry 'tavrune-convert --help'.\n";
}

const std::string kUsageLine =
    "Usage: tavrune-convert [--low | --high] [-C DIR] [-o OUT] [--if-changed]\n";

// Options are read from left to right: --help before --bogus is answered, after it the error comes
// first. --he and --vers fit one name each, --h and --ver two. Of the --wait values, 86401 is one
// past the limit; 4294967296 is 2^32 and would wrap to 0 seconds; 4294968 seconds are 4294968000
// milliseconds, which would wrap to 704. The long one does not fit 64 bits either.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentTest,
    ::testing::Values(
        ArgumentCase{{"--help"}, 0, kUsageLine, ""},
        ArgumentCase{{"--low", "--help", "--bogus"}, 0, kUsageLine, ""},
        ArgumentCase{{"--version"}, 0, "tavrune-convert 1.1.2.5\n", ""},
        ArgumentCase{{"-v"}, 0, "tavrune-convert 1.1.2.5\n", ""},
        ArgumentCase{{"-h"}, 0, kUsageLine, ""}, ArgumentCase{{"--he"}, 0, kUsageLine, ""},
        ArgumentCase{{"--vers"}, 0, "tavrune-convert 1.1.2.5\n", ""},
        ArgumentCase{{"--h"},
                     2,
                     "",
                     UsageError("option '--h' is ambiguous; possibilities: '--help' '--high'")},
        ArgumentCase{
            {"--ver"},
            2,
            "",
            UsageError("option '--ver' is ambiguous; possibilities: '--version' '--verify'")},
        ArgumentCase{{"--directory"}, 2, "", UsageError("option '--directory' needs a directory")},
        ArgumentCase{{"--bogus"}, 2, "", UsageError("unrecognised option '--bogus'")},
        ArgumentCase{{"--bogus", "--help"}, 2, "", UsageError("unrecognised option '--bogus'")},
        ArgumentCase{{"-x"}, 2, "", UsageError("unrecognised option '-x'")},
        ArgumentCase{{"--Low"}, 2, "", UsageError("unrecognised option '--Low'")},
        ArgumentCase{{"--quiet=yes"}, 2, "", UsageError("option '--quiet' takes no value")},
        ArgumentCase{{"-Cdata", "-o"}, 2, "", UsageError("option '-o' needs a directory")},
        ArgumentCase{
            {"--output-dir"}, 2, "", UsageError("option '--output-dir' needs a directory")},
        ArgumentCase{{"extra"}, 2, "", UsageError("unexpected argument 'extra'")},
        ArgumentCase{{"-"}, 2, "", UsageError("unexpected argument '-'")},
        ArgumentCase{{"--", "--help"}, 2, "", UsageError("unexpected argument '--help'")},
        ArgumentCase{{"-C"}, 2, "", UsageError("option '-C' needs a directory")},
        ArgumentCase{{"-C", ""}, 2, "", UsageError("option '-C' needs a directory")},
        ArgumentCase{{"--low", "--high"}, 2, "", UsageError("--low and --high exclude each other")},
        ArgumentCase{{"--high", "--low"}, 2, "", UsageError("--low and --high exclude each other")},
        ArgumentCase{{"-o"}, 2, "", UsageError("option '-o' needs a directory")},
        ArgumentCase{
            {"--output-dir="}, 2, "", UsageError("option '--output-dir' needs a directory")},
        ArgumentCase{
            {"--check", "--verify"}, 2, "", UsageError("--check and --verify exclude each other")},
        ArgumentCase{{"--check", "--if-changed"},
                     2,
                     "",
                     UsageError("--check writes no units: --if-changed has no use")},
        ArgumentCase{
            {"--check", "-o", "out"}, 2, "", UsageError("--check writes no units: -o has no use")},
        ArgumentCase{{"--verify", "--if-changed"},
                     2,
                     "",
                     UsageError("--verify writes no units: --if-changed has no use")},
        // Past the largest wait, also where a 32-bit count of seconds or
        // of milliseconds would wrap around to a small one.
        ArgumentCase{{"--wait", "86401"},
                     2,
                     "",
                     UsageError("--wait needs whole seconds from 0 to 86400, not '86401'")},
        ArgumentCase{{"--wait=4294967296"},
                     2,
                     "",
                     UsageError("--wait needs whole seconds from 0 to 86400, not '4294967296'")},
        ArgumentCase{{"--wait", "4294968"},
                     2,
                     "",
                     UsageError("--wait needs whole seconds from 0 to 86400, not '4294968'")},
        ArgumentCase{
            {"--wait", "18446744073709551616000"},
            2,
            "",
            UsageError(
                "--wait needs whole seconds from 0 to 86400, not '18446744073709551616000'")},
        ArgumentCase{{"--wait", "1.5"},
                     2,
                     "",
                     UsageError("--wait needs whole seconds from 0 to 86400, not '1.5'")}));

// Takes the version from the build's macro, while the rows above spell it out as text: a new
// version number has to be changed there as well.
TEST(ConvertVersion, IsTheProjectVersionWithCopyrightAndLicence) {
  const std::string out = Convert({"--version"}).out;
  // Compares the whole first line with its line end. Without any line end, npos + 1 is 0, the left
  // side becomes empty and the check fails as it should.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            std::string("tavrune-convert ") + KELDO_PROJECT_VERSION + "\n");
  // The leading line end ties the text to the start of a line, and the year and the name behind it
  // are left open.
  EXPECT_NE(out.find("\nCopyright (c) "), std::string::npos) << out;
  EXPECT_NE(out.find("\nLicense MIT: <https://opensource.org/licenses/MIT>\n"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace keldo
