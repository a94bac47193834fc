// The generated units are real Pascal: Free Pascal compiles them, for both
// models over the full sample data set, together with a program that reads
// values back and compares them bit for bit with the coefficient files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "keldo/io/posix_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"
#include "sample_data_set.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/test_names.hpp"

namespace keldo {
namespace {

using testing::ReadBytes;
using testing::RunProcess;
using testing::TempDir;

// Zero padding gives each pattern a fixed width, so two texts are equal exactly when the bits are:
// the single 0.5 is 3F000000 and zero is 00000000.
std::string Hex(std::uint64_t bits, int digits) {
  std::ostringstream text;
  text << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << bits;
  return text.str();
}

// Bit patterns of the values a text stands for, by the C library's
// correctly rounded conversions (independent of the converter's own).
std::string DoubleBits(const std::string& text) {
  // strtod stops at a D exponent, so texts passed here must have none; SingleBits is the one that
  // turns D into E.
  const double value = std::strtod(text.c_str(), nullptr);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Hex(bits, 16);
}

// Takes its text by value because it rewrites the exponent letter in its own copy.
std::string SingleBits(std::string text) {
  // strtof does not know the Fortran exponent letter: 1.5D+02 would be read as 1.5 instead of 150.
  if (const auto d = text.find('D'); d != std::string::npos) text[d] = 'E';
  // Converts straight to single; going through double would round twice and could differ in the
  // last bit.
  const float value = std::strtof(text.c_str(), nullptr);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Hex(bits, 8);
}

// Only the first record is split, so words are counted from the start of the header and never run
// on into the coefficient records.
std::vector<std::string> HeaderWords(const std::string& file_bytes) {
  std::istringstream words(file_bytes.substr(0, RecordSize));
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

std::string CoefficientFile(const std::filesystem::path& root, PrecisionModel model, int planet,
                            int year) {
  return ReadBytes(root / testing::CoefficientPath(model, planet, year));
}

// expected.inc for check_units.pas: what the coefficient files hold.
std::string ExpectedInclude(const std::filesystem::path& root, PrecisionModel model) {
  // The first year depends on the model, and the headers sampled below are chosen relative to it.
  const int first = FirstYear(model);
  long long total = 0;
  for (int planet = 1; planet <= 4; ++planet) {
    for (int year = first; year <= kLastYear; ++year) {
      // The first record of each file is its header and holds no element, so a file of 11 records
      // adds 10.
      total += static_cast<long long>(
          CoefficientFile(root, model, planet, year).size() / RecordSize - 1);
    }
  }
  const std::string last_file = CoefficientFile(root, model, 4, kLastYear);
  // The elements that come before the last file, the one for planet 4 in the last year: with 50 in
  // all and 8 in that file, 42.
  const long long last_ixa = total - static_cast<long long>(last_file.size() / RecordSize - 1);
  const std::string first_file = CoefficientFile(root, model, 1, first);
  const std::vector<std::string> saturne = HeaderWords(CoefficientFile(root, model, 3, first + 1));
  const std::vector<std::string> jupiter = HeaderWords(CoefficientFile(root, model, 2, first + 2));

  // Counts go out as integers and floating-point values as quoted hexadecimal patterns, so no
  // decimal rounding can hide a difference. Columns are taken from the start of a record: the
  // first data record begins at RecordSize, with T0 in the 9 characters from 20 and the first
  // 17-character coefficient right after it at 29. The last value is taken from the final record,
  // at 352 = 29 + 19 * 17, the twentieth such field.
  std::ostringstream inc;
  inc << "const\n"
      << "  ElemBound = " << ElemBound(model) << ";\n"
      << "  YearCount = " << YearCount(model) << ";\n"
      << "  ElementCount = " << total << ";\n"
      << "  LastIxa = " << last_ixa << ";\n"
      << "  FirstDjoriBits = '" << DoubleBits(HeaderWords(first_file).back())
      << "';\n"
      // freq[5] of K = 8 is word K + 2 + 5 = 15, index 14.
      << "  SaturneFreq5Bits = '" << DoubleBits(saturne.at(14))
      << "';\n"
      // dellt[4] of K = 4 is word 2K + 2 + 4 = 14, index 13.
      << "  JupiterDellt4Bits = '" << DoubleBits(jupiter.at(13)) << "';\n"
      << "  FirstCmx1Bits = '" << SingleBits(first_file.substr(RecordSize + 29, 17)) << "';\n"
      << "  LastFileT0Bits = '" << DoubleBits(last_file.substr(RecordSize + 20, 9)) << "';\n"
      << "  LastCfy4Bits = '"
      << SingleBits(last_file.substr(last_file.size() - RecordSize + 352, 17)) << "';\n";
  return inc.str();
}

class PascalUnits : public ::testing::TestWithParam<PrecisionModel> {};

TEST_P(PascalUnits, CompileWithFreePascalAndReadBack) {
  const std::string fpc = KELDO_FPC;
  if (fpc.empty() || !std::filesystem::exists(fpc)) {
    GTEST_SKIP() << "Free Pascal (fpc, Debian package fp-compiler) is not installed; "
                    "scripts/install-deps.sh installs it";
  }
  const PrecisionModel model = GetParam();
  TempDir dir;
  sample::WriteSampleModel(dir.Path(), model);
  {
    // The file system object lives only for the conversion and is gone before the compiler reads
    // the directory.
    PosixFileSystem files(dir.Path());
    ConversionRun(model, StatusOperations{}, files);
  }
  testing::WriteBytes(dir / "expected.inc", ExpectedInclude(dir.Path(), model));
  std::filesystem::copy_file(std::filesystem::path(KELDO_CLI_TEST_DIR) / "check_units.pas",
                             dir / "check_units.pas");
  // The compiler's output goes here, apart from the units and the sources; it is named for both
  // the program (-FE) and the compiled units (-FU).
  std::filesystem::create_directory(dir / "out");

  const auto start = std::chrono::steady_clock::now();
  const testing::ProcessResult compiled =
      RunProcess({fpc, "-Mdelphi", "-O1", "-FE" + (dir / "out").string(),
                  "-FU" + (dir / "out").string(), "-Fu" + dir.Path().string(),
                  "-Fi" + dir.Path().string(), (dir / "check_units.pas").string()});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Stops the test here, since without a compiled program there is nothing to run below.
  ASSERT_EQ(compiled.exit_code, 0) << compiled.out << compiled.err;
  // For the record, not a limit: how long fpc takes over elem.
  RecordProperty("fpc_seconds", std::to_string(seconds));
  std::cout << "fpc compiled " << InputDirectory(model) << " units in " << std::fixed
            << std::setprecision(2) << seconds << " s\n";

  const testing::ProcessResult checked = RunProcess({(dir / "out" / "check_units").string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  // The whole output must match, so an additional line fails the test even when the exit status is
  // 0.
  EXPECT_EQ(checked.out, "units read back: ok\n");
}

INSTANTIATE_TEST_SUITE_P(Models, PascalUnits,
                         ::testing::Values(PrecisionModel::High, PrecisionModel::Low),
                         [](const ::testing::TestParamInfo<PrecisionModel>& param_info) {
                           // Test names must be unique within the suite; a third model would also
                           // be called Low here and clash.
                           return param_info.param == PrecisionModel::High ? "High" : "Low";
                         });

}  // namespace
}  // namespace keldo
