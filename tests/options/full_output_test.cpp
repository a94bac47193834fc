// Each program's answer when its standard output cannot take it (a full
// disk, /dev/full): the reason on standard error and exit status 1, never
// silence or success.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

struct Row {
  std::string program;  // the built program; empty: not built here
  std::string name;
  std::vector<std::string> arguments;
  std::string prepare;  // shell commands run first in the working directory
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
  for (const std::string& argument : row.arguments) *out << " " << argument;
}

class FullOutput : public ::testing::TestWithParam<Row> {};

TEST_P(FullOutput, IsAWriteError) {
  const Row& row = GetParam();
  if (row.program.empty()) GTEST_SKIP() << row.name << " is not built here";
  const testing::TempDir dir;
  std::vector<std::string> command = {"sh", "-c", row.prepare + "exec \"$0\" \"$@\" >/dev/full",
                                      row.program};
  command.insert(command.end(), row.arguments.begin(), row.arguments.end());
  const testing::ProcessResult result = testing::RunProcess(command, dir.Path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, row.name + ": write error: No space left on device\n");
}

// --check writes its summary to standard output after checking a data set.
const std::string kSampleSet =
    std::string("\"") + KELDO_SAMPLE_BINARY + "\" --records-per-file 1 . && ";

INSTANTIATE_TEST_SUITE_P(
    Programs, FullOutput,
    ::testing::Values(
        Row{KELDO_CONVERT_BINARY, "tavrune-convert", {"--help"}, ""},
        Row{KELDO_CONVERT_BINARY, "tavrune-convert", {"--version"}, ""},
        Row{KELDO_CONVERT_BINARY, "tavrune-convert", {"--check", "--quiet"}, kSampleSet},
        Row{KELDO_SAMPLE_BINARY, "keldo-sample", {"--help"}, ""},
        Row{KELDO_SAMPLE_BINARY, "keldo-sample", {"--version"}, ""},
        Row{KELDO_TAVRUNE_BINARY, "tavrune", {"--help"}, ""},
        Row{KELDO_TAVRUNE_BINARY, "tavrune", {"--version"}, ""}),
    [](const ::testing::TestParamInfo<Row>& row) {
      std::string name = row.param.name + "_";
      for (const std::string& argument : row.param.arguments) name += argument.substr(2) + "_";
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      name.pop_back();
      return name;
    });

}  // namespace
}  // namespace keldo
