// Fault sweep over whole conversion runs in memory.
//
// A clean run over a small Low data set (96 files, one element record
// each, two in every planet's last file) is counted call by call on the
// file-system layer; then the run is repeated once per call with that call
// failing, for each kind of fault where it applies, with earlier units in
// place and with none. The rules checked after each run are in
// fault_sweep.hpp.
//
// Optimised builds sweep every call. Unoptimised and sanitizer builds, where
// a run costs 15 to 30 times more, sweep the calls of the first coefficient
// file of each planet and of the run's last file, and every call outside
// the files' turns: every path of the run, without the 91 other files that
// repeat the same calls. KELDO_FULL_SWEEP=1 sweeps every call there too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reliability/fault_sweep.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/memory_file_system.hpp"

namespace keldo::testing {
namespace {

constexpr PrecisionModel kModel = PrecisionModel::Low;

bool FullSweep() {
#if defined(__OPTIMIZE__)
  return true;
#else
  const char* full = std::getenv("KELDO_FULL_SWEEP");
  return full != nullptr && std::string(full) == "1";
#endif
}

// The calls a reduced sweep keeps: those made while no coefficient file is
// open, or while a planet's first file or the run's last file is, up to the
// next open.
std::vector<FileCall> RepresentativeCalls(const std::vector<FileCall>& calls) {
  const std::string first_year = "." + std::to_string(FirstYear(kModel));
  const std::string last_file = CoefficientPath(kModel, 4, kLastYear);
  std::vector<FileCall> kept;
  bool in_file_turn = false;
  bool representative = true;
  for (const FileCall& call : calls) {
    if (call.operation == FileOperation::Open) {
      in_file_turn = true;
      representative = EndsWith(call.path, first_year) || call.path == last_file;
    }
    if (!in_file_turn || representative) kept.push_back(call);
    if (call.operation == FileOperation::Close && call.path == last_file) {
      in_file_turn = false;  // the units' own calls follow
    }
  }
  return kept;
}

class MemoryDisk final : public SweepDisk {
 public:
  FileSystem& Files() override { return files_; }
  Snapshot Take() const override {
    Snapshot snapshot;
    for (const std::string& path : files_.FilePaths()) snapshot[path] = *files_.FileBytes(path);
    return snapshot;
  }
  void PutEarlierUnits(bool present) override {
    files_.RemoveFile("ixsat.pas");
    files_.RemoveFile("elsat.pas");
    if (present) {
      files_.PutFile("ixsat.pas", earlier_ixsat);
      files_.PutFile("elsat.pas", earlier_elsat);
    }
  }
  void RemoveFile(const std::string& path) override { files_.RemoveFile(path); }
  MemoryFileSystem& Memory() { return files_; }

 private:
  MemoryFileSystem files_;
};

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryFailingCallLeavesTheFilesAsTheyWere) {
  const SweepCase sweep_case = GetParam();
  MemoryDisk disk;
  for (int planet = 1; planet <= 4; ++planet) {
    for (int year = FirstYear(kModel); year <= kLastYear; ++year) {
      disk.Memory().PutFile(CoefficientPath(kModel, planet, year),
                            SampleCoefficientFile(planet, year, year == kLastYear ? 2 : 1));
    }
  }
  disk.Memory().RefuseNewFiles(sweep_case.mode == SweepMode::InPlace);
  RunSweep(disk, kModel, sweep_case, "", [](const std::vector<FileCall>& calls) {
    return FullSweep() ? calls : RepresentativeCalls(calls);
  });
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FaultSweep,
                         ::testing::ValuesIn(AllSweepCases(/*in_place=*/true)), CaseName);

}  // namespace
}  // namespace keldo::testing
