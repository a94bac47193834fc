// The sample data set: the counts and layout the converter expects, values in
// the forms it reads, and reproducibility from the set number.
#include "sample_data_set.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/command_wraps.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_names.hpp"

namespace keldo::sample {
namespace {

using keldo::testing::ReadBytes;
using keldo::testing::TempDir;

// The command line that runs keldo-sample with `arguments`.
std::vector<std::string> SampleCommand(const std::vector<std::string>& arguments) {
  // Going through TargetProgram rather than listing the binary first by hand keeps these tests
  // usable in a cross build, where the emulator's words must come before the program.
  return keldo::testing::TargetProgram(KELDO_SAMPLE_BINARY, arguments);
}

// Splits at whitespace, so the blanks and line end that pad a header record vanish and back() is
// its last real word. Empty fields cannot be noticed this way.
std::vector<std::string> HeaderWords(const std::string& record) {
  std::istringstream words(record);
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

// The caller must make sure that from + count does not pass the end of the text, since the index
// is not checked.
bool IsDigits(std::string_view text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    // The cast matters because isdigit is undefined for a negative char, which a byte above 127
    // can be.
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

// " 0.9376512004E+04" or "-0.2500000000D-03".
bool IsCoefficientField(std::string_view f) {
  // The length test comes first so that the fixed indexes after it stay in range. Columns: sign 0,
  // "0." 1-2, ten digits 3-12, E or D 13, exponent sign 14, two exponent digits 15-16.
  return f.size() == 17 && (f[0] == ' ' || f[0] == '-') && f.substr(1, 2) == "0." &&
         IsDigits(f, 3, 10) && (f[13] == 'E' || f[13] == 'D') && (f[14] == '+' || f[14] == '-') &&
         IsDigits(f, 15, 2);
}

// Every file of one model in reading order, as (name, bytes).
std::vector<std::pair<std::string, std::string>> ReadModel(const std::filesystem::path& root,
                                                           PrecisionModel model) {
  // The order, planets as in PlanetTable and then years ascending, is relied on by callers: one
  // walks the result with a running index, others compare two sets position by position.
  std::vector<std::pair<std::string, std::string>> files;
  for (const Planet& planet : PlanetTable) {
    for (int year = FirstYear(model); year <= kLastYear; ++year) {
      const std::string name = std::string(planet.base_name) + "." + std::to_string(year);
      files.emplace_back(name, ReadBytes(root / InputDirectory(model) / name));
    }
  }
  return files;
}

class NaturalSampleModel : public ::testing::TestWithParam<PrecisionModel> {};

TEST_P(NaturalSampleModel, HasTheConvertersCountsLayoutAndForms) {
  const PrecisionModel model = GetParam();
  TempDir dir;
  WriteSampleModel(dir.Path(), model);

  const auto files = ReadModel(dir.Path(), model);
  ASSERT_EQ(files.size(), model == PrecisionModel::High ? 104U : 96U);
  // ReadModel asks only for the names it expects, so a surplus file would escape it; counting the
  // directory's entries catches that.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / InputDirectory(model)),
                          std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(files.size()));

  long long total = 0;
  int e_fields = 0;
  int d_fields = 0;
  std::size_t file_index = 0;
  for (std::size_t p = 0; p < PlanetTable.size(); ++p) {
    const int k = PlanetTable[p].satellite_count;
    for (int year = FirstYear(model); year <= kLastYear; ++year, ++file_index) {
      const auto& [name, bytes] = files[file_index];
      SCOPED_TRACE(name);
      ASSERT_EQ(bytes.size() % RecordSize, 0U);
      // The first record of a file is its header and does not count as data.
      const std::size_t records = bytes.size() / RecordSize - 1;
      ASSERT_GE(records, 1U);
      total += static_cast<long long>(records);

      const std::string header = bytes.substr(0, RecordSize);
      EXPECT_EQ(header.back(), '\n');
      const std::vector<std::string> words = HeaderWords(header);
      // Two leading words, k satellite numbers, 2k further values, the record count and djori. The
      // Mars header checked further down has k = 2 and so 3 * 2 + 4 = 10 words.
      ASSERT_EQ(words.size(), static_cast<std::size_t>(3 * k + 4));
      // Satellite numbers start at word 2. For the first planet, p = 0, they are 100 * 4 + 1 =
      // 401, then 402; the next planet starts at 501.
      for (int i = 1; i <= k; ++i) {
        EXPECT_EQ(words[static_cast<std::size_t>(i + 1)],
                  std::to_string(100 * (static_cast<int>(p) + 4) + i));
      }
      EXPECT_EQ(words[static_cast<std::size_t>(3 * k + 2)], std::to_string(records));  // ienrf
      const std::string& djori = words[static_cast<std::size_t>(3 * k + 3)];

      for (std::size_t r = 1; r <= records; ++r) {
        const std::string_view record = std::string_view(bytes).substr(r * RecordSize, RecordSize);
        // Data records are cut by column, not by words, because neighbouring fields may touch. The
        // last of the twenty fields ends at 29 + 17 * 20 - 1 = 368, so the line end belongs at
        // 369.
        ASSERT_EQ(record[369], '\n') << "record " << r;
        const std::string_view t0 = record.substr(20, 9);
        ASSERT_TRUE(IsDigits(t0, 0, 7) && t0[7] == '.' && IsDigits(t0, 8, 1)) << t0;
        // The first record has to start exactly at the date the header announces; both are
        // compared as text, so the notation must agree as well.
        if (r == 1) {
          EXPECT_EQ(t0, djori);
        }
        for (std::size_t j = 0; j < 20; ++j) {
          const std::string_view field = record.substr(29 + 17 * j, 17);
          // The conditional picks the counter itself, and the increment applies to it. The
          // assertion above has already limited the letter to E or D, so anything but E is a D.
          ASSERT_TRUE(IsCoefficientField(field)) << "record " << r << ": '" << field << "'";
          (field[13] == 'E' ? e_fields : d_fields) += 1;
        }
      }
    }
  }
  EXPECT_EQ(total, model == PrecisionModel::High ? 21058 : 6456);  // the bounds of `elem`
  // Both exponent letters must turn up in each model, otherwise a reader of this set would never
  // meet one of them.
  EXPECT_GT(e_fields, 0);
  EXPECT_GT(d_fields, 0);
}

// No name generator is passed, so gtest numbers the cases and shows the parameter through the
// PrintTo of test_names.hpp.
INSTANTIATE_TEST_SUITE_P(Models, NaturalSampleModel,
                         ::testing::Values(PrecisionModel::High, PrecisionModel::Low));

// djori is the Julian day of 1 January 0h of the file's year.
TEST(SampleDataSet, DjoriIsTheJulianDayOfNewYear) {
  struct YearDay {
    int year;
    const char* djori;
  };
  // The rows cover steps over leap and common years: 1996 has 366 days, so 2450083.5 becomes
  // 2450449.5 in 1997, while 1995 adds only 365.
  const YearDay table[] = {{1995, "2449718.5"}, {1996, "2450083.5"}, {1997, "2450449.5"},
                           {2000, "2451544.5"}, {2001, "2451910.5"}, {2020, "2458849.5"}};
  TempDir dir;
  WriteSampleModel(dir.Path(), PrecisionModel::High, {.records_per_file = 1});
  for (const YearDay& row : table) {
    const std::string header =
        ReadBytes(dir / "higprec" / ("jupiter." + std::to_string(row.year))).substr(0, RecordSize);
    EXPECT_EQ(HeaderWords(header).back(), row.djori) << row.year;
  }
}

TEST(SampleDataSet, RecordsPerFileAndMultiplierSetTheCounts) {
  TempDir one;
  WriteSampleDataSet(one.Path(), {.records_per_file = 1});
  for (const auto model : {PrecisionModel::High, PrecisionModel::Low}) {
    for (const auto& [name, bytes] : ReadModel(one.Path(), model)) {
      // One header record plus the one data record asked for.
      EXPECT_EQ(bytes.size(), 2 * RecordSize) << name;
    }
  }

  TempDir doubled;
  // records_per_file is left alone here, so the multiplier acts on the natural counts: 2 * 6456 =
  // 12912 records over the whole model.
  WriteSampleModel(doubled.Path(), PrecisionModel::Low, {.records_multiplier = 2});
  std::size_t records = 0;
  for (const auto& [name, bytes] : ReadModel(doubled.Path(), PrecisionModel::Low)) {
    records += bytes.size() / RecordSize - 1;
  }
  EXPECT_EQ(records, 2U * 6456U);
  // Writing one model must not create the other model's directory.
  EXPECT_FALSE(std::filesystem::exists(doubled / "higprec"));
}

TEST(SampleDataSet, TheSetNumberAloneDecidesTheBytes) {
  TempDir first;
  TempDir again;
  TempDir other;
  // Two sets share a number and one differs; everything else is equal, so a difference can only
  // come from the set number.
  WriteSampleDataSet(first.Path(), {.set_number = 7, .records_per_file = 2});
  WriteSampleDataSet(again.Path(), {.set_number = 7, .records_per_file = 2});
  WriteSampleDataSet(other.Path(), {.set_number = 8, .records_per_file = 2});
  for (const auto model : {PrecisionModel::High, PrecisionModel::Low}) {
    const auto a = ReadModel(first.Path(), model);
    const auto b = ReadModel(again.Path(), model);
    const auto c = ReadModel(other.Path(), model);
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].second, b[i].second) << a[i].first;
      // Checked file by file: it is not enough that the sets differ somewhere, each file has to
      // change with the number.
      EXPECT_NE(a[i].second, c[i].second) << a[i].first;
    }
  }
}

// A fixed expected record guards the generator against platform-dependent
// output: these bytes must be the same everywhere.
TEST(SampleDataSet, FirstRecordsAreFixedForSetNumberOne) {
  TempDir dir;
  // The set number is not given, so this also pins its default. A deliberate change to the
  // generator means new expected texts below.
  WriteSampleModel(dir.Path(), PrecisionModel::Low, {.records_per_file = 1});
  const std::string bytes = ReadBytes(dir / "lowprec" / "mars.1997");
  EXPECT_EQ(bytes.substr(0, 80),
            "1 1997 401 402 0.2249566731E+03 0.3515430863E+02 5.1370 2.8988 1 2450449.5      ");
  // Starting at RecordSize skips the header. This one record holds both a D and an E field, and
  // its date, 2450449.5, directly follows another digit.
  EXPECT_EQ(bytes.substr(RecordSize, 80),
            "mars.1997          12450449.5 0.3361189517D+04-0.5346785122D+03 0.3287776050E+01");
}

TEST(SampleDataSet, RejectsBadOptions) {
  TempDir dir;
  EXPECT_THROW(WriteSampleDataSet(dir.Path(), {.records_multiplier = 0}), std::invalid_argument);
  EXPECT_THROW(WriteSampleDataSet(dir.Path(), {.records_per_file = -1}), std::invalid_argument);
  // The multiplier has an upper bound too: on the low model's 6456 natural records this one would
  // ask for 645,600,000,000.
  EXPECT_THROW(WriteSampleDataSet(dir.Path(), {.records_multiplier = 100000000}),
               std::invalid_argument);
  // A directory that cannot be made: a regular file stands in its way.
  keldo::testing::WriteBytes(dir / "file", "x");
  // A failure of the file system is told apart from bad options by its type: runtime_error is no
  // base of invalid_argument, so neither can pass for the other.
  EXPECT_THROW(WriteSampleDataSet(dir / "file", {.records_per_file = 1}), std::runtime_error);
}

// The keldo-sample tool over the library: options reach it, errors in the
// command line exit 2 and write nothing.
TEST(KeldoSampleCommand, WritesWhatItsOptionsSay) {
  TempDir direct;
  WriteSampleDataSet(direct.Path(), {.set_number = 3, .records_per_file = 1});
  // The same options in every form the programs' option reader takes.
  const std::vector<std::vector<std::string>> forms = {
      {"--set-number", "3", "--records-per-file", "1", "DIR"},
      {"--set-number=3", "--records-per-file=1", "--", "DIR"},
  };
  // Taken by value because the placeholder "DIR", last in each form, is replaced by a fresh
  // directory per run.
  for (std::vector<std::string> arguments : forms) {
    TempDir dir;
    arguments.back() = dir.Path().string();
    const auto result = keldo::testing::RunProcess(SampleCommand(arguments));
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Joining the two streams checks at once that a successful run prints nothing at all.
    EXPECT_EQ(result.out + result.err, "");
    for (const auto model : {PrecisionModel::High, PrecisionModel::Low}) {
      const auto written = ReadModel(dir.Path(), model);
      const auto expected = ReadModel(direct.Path(), model);
      ASSERT_EQ(written.size(), expected.size()) << arguments.front();
      for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].second, expected[i].second) << written[i].first;
      }
    }
  }
}

TEST(KeldoSampleCommand, RejectsWrongArguments) {
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  };
  TempDir dir;
  // This path is inside the temporary directory but is never created by the test, so its existence
  // afterwards would prove that the program wrote something.
  const std::string target = (dir / "set").string();
  // Some rows hang on how words are split: "-1" after an option is its value, not another option;
  // an empty value after "=" counts as missing; and after "--" even "--set-number" is a directory,
  // hence the complaint about two of them.
  const Row rows[] = {
      {{}, "no directory given"},
      {{target, target}, "only one directory may be given"},
      {{"--bogus", target}, "unrecognised option '--bogus'"},
      {{target, "--set-number"}, "option '--set-number' needs a number"},
      {{"--set-number", "x", target}, "invalid value 'x' for --set-number"},
      {{"--set-number=", target}, "option '--set-number' needs a number"},
      {{"--records-multiplier", "0", target}, "invalid value '0' for --records-multiplier"},
      {{"--records-per-file", "-1", target}, "invalid value '-1' for --records-per-file"},
      // 0 records per file would be no data set: refused, not read as "natural".
      {{"--records-per-file=0", target}, "invalid value '0' for --records-per-file"},
      {{"--help=yes", target}, "option '--help' takes no value"},
      {{"-x", target}, "unrecognised option '-x'"},
      {{"--", target, "--set-number"}, "only one directory may be given"},
  };
  for (const Row& row : rows) {
    const auto result = keldo::testing::RunProcess(SampleCommand(row.arguments));
    EXPECT_EQ(result.exit_code, 2) << row.message;
    EXPECT_EQ(result.err, "keldo-sample: " + row.message + "\nTry 'keldo-sample --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(target)) << row.message;
  }
  const auto help = keldo::testing::RunProcess(SampleCommand({"--help"}));
  EXPECT_EQ(help.exit_code, 0);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("Usage: keldo-sample ", 0), 0U) << help.out;
  // A directory is given as well, to show that --version wins and the set is not written; the last
  // check of this test confirms it.
  const auto version = keldo::testing::RunProcess(SampleCommand({"--version", target}));
  EXPECT_EQ(version.exit_code, 0);
  // Takes the first line with its line end. Without one, npos + 1 wraps to 0 and the empty text
  // fails the comparison.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
            std::string("keldo-sample ") + KELDO_PROJECT_VERSION + "\n");
  EXPECT_NE(version.out.find("\nLicense MIT: "), std::string::npos) << version.out;
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Under a file size limit the write that passes it fails: keldo-sample names
// the file and the reason, exits 1, and leaves only whole files (the one cut
// short is removed). 96 blocks lie between the sizes of a mars and a jupiter
// file of the natural set, so the mars files come out first.
TEST(KeldoSampleCommand, ReportsAFileTooLargeAndLeavesOnlyWholeFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit";
#else
  namespace fs = std::filesystem;
  TempDir whole;
  // A complete natural set, written without the limit, serves as the reference for whatever files
  // survive.
  WriteSampleDataSet(whole.Path());
  TempDir dir;
  const auto result = keldo::testing::RunProcess(
      keldo::testing::Shell("ulimit -f 96")(SampleCommand({dir.Path().string()})));
  // Passing the limit raises SIGXFSZ, which kills a process by default and would give 128 plus the
  // signal number. Exit status 1 means the program met the failed write and reported it itself.
  EXPECT_EQ(result.exit_code, 1);
  const std::string prefix = "keldo-sample: ";
  const std::string reason = ": File too large\n";
  ASSERT_TRUE(result.err.starts_with(prefix + dir.Path().string()) && result.err.ends_with(reason))
      << result.err;
  // What lies between prefix and reason is the file's path. The assertion has to come first, as
  // the length computed here is meaningless for a message of another shape.
  const fs::path failed =
      result.err.substr(prefix.size(), result.err.size() - prefix.size() - reason.size());
  EXPECT_FALSE(fs::exists(failed)) << failed;
  int left = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    // The recursive walk also yields the model directories, which have no bytes to compare.
    if (!entry.is_regular_file()) continue;
    ++left;
    EXPECT_EQ(ReadBytes(entry.path()),
              ReadBytes(whole.Path() / entry.path().lexically_relative(dir.Path())))
        << entry.path() << " is not whole";
  }
  // With no files left, the loop above would pass without comparing anything.
  EXPECT_GT(left, 0) << "no file came out before the limit";
#endif
}

}  // namespace
}  // namespace keldo::sample
