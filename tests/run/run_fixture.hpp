// RunTest: a fixture for conversion-run tests: a temporary root with a data
// set, a status recorder and readers for the units written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "keldo/io/make_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace keldo::testing {

class RunTest : public ::testing::Test {
 protected:
  void WriteSet(PrecisionModel model, int records_per_file) {
    WriteDataSet(dir_.Path(), model, records_per_file);
  }

  StatusOperations Status() {
    return {[this](const std::string& text) { statuses_.push_back(text); },
            [this] { ++repaints_; },
            {},
            {}};
  }

  void Run(PrecisionModel model) { ConversionRun(model, Status(), *files_); }
  void Run(PrecisionModel model, FileSystem& files) { ConversionRun(model, Status(), files); }

  std::string Unit(const std::string& name) const { return ReadBytes(dir_ / name); }

  // The lines of a unit, split at CR LF; fails the test on a line feed
  // without its carriage return or a last line without its line end.
  std::vector<std::string> Lines(const std::string& name) const {
    const std::string text = Unit(name);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << name << " ends without CR LF";
        break;
      }
      lines.push_back(text.substr(start, end - start));
      EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos)
          << name << " line " << lines.size();
      start = end + 2;
    }
    return lines;
  }

  // The names in the root, sorted: shows temporaries or backups left over.
  std::vector<std::string> RootEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  // The platform's own file system, as the programs use it.
  std::unique_ptr<FileSystem> files_ = MakeFileSystem(dir_.Path());
  std::vector<std::string> statuses_;
  int repaints_ = 0;
};

}  // namespace keldo::testing
