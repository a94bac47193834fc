// Fault sweep over whole conversion runs in a real directory.
//
// The same rules as the sweep in memory (fault_sweep.hpp), over the
// platform's file system (MakeFileSystem) in a temporary directory, so
// that the units' temporaries, the second name of the earlier ixsat.pas
// and the renames are real directory entries. Swept: every call up to the
// end of the first coefficient file's turn and every call after the last
// file's close, where the units are created, finished and put in place; the
// 94 files between repeat the same calls, which the sweep in memory covers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "keldo/io/make_file_system.hpp"
#include "reliability/fault_sweep.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace keldo::testing {
namespace {

constexpr PrecisionModel kModel = PrecisionModel::Low;

class DirectoryDisk final : public SweepDisk {
 public:
  FileSystem& Files() override { return *files_; }
  Snapshot Take() const override {
    Snapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
      if (entry.is_directory()) continue;
      const std::string path = entry.path().lexically_relative(dir_.Path()).generic_string();
      snapshot[path] = entry.is_regular_file() ? ReadBytes(entry.path()) : "(not a file)";
    }
    return snapshot;
  }
  void PutEarlierUnits(bool present) override {
    std::filesystem::remove(dir_ / "ixsat.pas");
    std::filesystem::remove(dir_ / "elsat.pas");
    if (present) {
      WriteBytes(dir_ / "ixsat.pas", earlier_ixsat);
      WriteBytes(dir_ / "elsat.pas", earlier_elsat);
    }
  }
  void RemoveFile(const std::string& path) override { std::filesystem::remove(dir_ / path); }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem(dir_.Path());
};

// The calls up to the second coefficient file's open, and those after the
// last coefficient file's close.
std::vector<FileCall> UnitPhaseCalls(const std::vector<FileCall>& calls) {
  std::size_t second_open = 0;
  std::size_t last_input_close = 0;
  int opens = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].operation == FileOperation::Open && ++opens == 2) second_open = i;
    if (calls[i].operation == FileOperation::Close &&
        calls[i].path.rfind(InputDirectory(kModel), 0) == 0) {
      last_input_close = i;
    }
  }
  std::vector<FileCall> kept(calls.begin(),
                             calls.begin() + static_cast<std::ptrdiff_t>(second_open));
  kept.insert(kept.end(), calls.begin() + static_cast<std::ptrdiff_t>(last_input_close + 1),
              calls.end());
  return kept;
}

class DirectoryFaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(DirectoryFaultSweep, EveryFailingUnitCallLeavesTheDirectoryAsItWas) {
  const SweepCase sweep_case = GetParam();
  DirectoryDisk disk;
  WriteDataSet(disk.Dir().Path(), kModel, 1);
  RunSweep(disk, kModel, sweep_case, "directory, ", UnitPhaseCalls);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DirectoryFaultSweep,
                         ::testing::ValuesIn(AllSweepCases(/*in_place=*/false)), CaseName);

}  // namespace
}  // namespace keldo::testing
