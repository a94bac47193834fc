// Fault sweep over whole conversion runs.
//
// A clean run over a small Low data set (96 files, one or two element
// records each) is counted call by call on the file-system layer; then the
// run is repeated once per call with that one call failing, for each kind of
// fault the layer can inject where it applies. After every faulted run:
// - it failed with the message of the injected error ("Read beyond end of
//   file" for a short read, since the file layer delivers fewer bytes only
//   at a file's end: a partial record is never decoded), except where
//   succeeding is right (listed in SuccessIsRight);
// - a failed run left every file exactly as it was: the earlier units byte
//   for byte, no temporary or backup file, the coefficient files untouched;
//   a run that succeeded left exactly the expected units;
// - no file the run opened is still open;
// - a following run without the fault succeeds and writes the expected
//   units.
// The sweep runs with earlier units in place and with none.
//
// Optimised builds sweep every call. Unoptimised and sanitizer builds, where
// a run costs 15 to 30 times more, sweep the calls of the first and the last
// coefficient file of each planet and every call outside the files' turns:
// every path of the run, without the 88 middle files that repeat the same
// calls. KELDO_FULL_SWEEP=1 sweeps every call there too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"
#include "reliability/memory_file_system.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/fault_injecting_file_system.hpp"

namespace keldo::testing {
namespace {

constexpr PrecisionModel kModel = PrecisionModel::Low;
const std::string kOldIxsat = "unit ixsat; { an earlier unit }\r\n";
const std::string kOldElsat = "unit elsat; { an earlier unit }\r\n";

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const MemoryFileSystem& disk) {
  Snapshot snapshot;
  for (const std::string& path : disk.FilePaths()) snapshot[path] = *disk.FileBytes(path);
  return snapshot;
}

// The paths in `after` that `before` lacks or holds with other bytes.
std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : after) {
    const auto it = before.find(path);
    if (it == before.end() || it->second != bytes) changed.push_back(path);
  }
  for (const auto& [path, bytes] : before) {
    if (after.count(path) == 0) changed.push_back(path + " (gone)");
  }
  return changed;
}

// Whether a kind of fault means anything at a call: a short read only on a
// read, a failing close only on a close (on other calls the layer would
// make the call and then report a failure it did not have).
bool Applies(FaultKind kind, FileOperation operation) {
  switch (kind) {
    case FaultKind::ShortRead: return operation == FileOperation::Read;
    case FaultKind::FailingClose: return operation == FileOperation::Close;
    default: return true;
  }
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where a run that meets the fault may rightly succeed:
// - "file not found" for the second name of the earlier ixsat.pas means
//   there is no earlier unit to keep, so none is kept;
// - removing that second name is the run's last step, after both units are
//   in place; its failure leaves the second name (a hidden ".bak" file
//   holding the earlier ixsat.pas) and the run succeeds.
bool SuccessIsRight(FaultKind kind, const FileCall& call) {
  if (call.operation == FileOperation::Link) return kind == FaultKind::MissingFile;
  return call.operation == FileOperation::Remove && EndsWith(call.path, ".bak");
}

std::string ExpectedMessage(FaultKind kind) {
  return EInOutError::MessageFor(kind == FaultKind::ShortRead ? io_error::kReadBeyondEnd
                                                              : FaultErrorCode(kind));
}

std::string Describe(const FileCall& call) {
  return "call " + std::to_string(call.number) + " " + FileOperationName(call.operation) + " " +
         call.path;
}

bool FullSweep() {
#if defined(__OPTIMIZE__)
  return true;
#else
  const char* full = std::getenv("KELDO_FULL_SWEEP");
  return full != nullptr && std::string(full) == "1";
#endif
}

// The calls a reduced sweep keeps: those made while no coefficient file is
// open or while the first or last file of a planet is, up to the next open.
std::vector<FileCall> RepresentativeCalls(const std::vector<FileCall>& calls) {
  const std::string first_year = "." + std::to_string(FirstYear(kModel));
  const std::string last_year = "." + std::to_string(kLastYear);
  std::vector<FileCall> kept;
  bool in_file_turn = false;
  bool representative = true;
  for (const FileCall& call : calls) {
    if (call.operation == FileOperation::Open) {
      in_file_turn = true;
      representative = EndsWith(call.path, first_year) || EndsWith(call.path, last_year);
    }
    if (!in_file_turn || representative) kept.push_back(call);
    if (call.operation == FileOperation::Close && EndsWith(call.path, last_year) &&
        call.path.find("uranus") != std::string::npos) {
      in_file_turn = false;  // the last file: the units' own calls follow
    }
  }
  return kept;
}

// Runs one conversion; the failure's message, or nullopt on success.
std::optional<std::string> RunOnce(FileSystem& files) {
  try {
    ConversionRun(kModel, StatusOperations{}, files);
    return std::nullopt;
  } catch (const Exception& failure) {
    return failure.Message();
  }
}

struct SweepCase {
  FaultKind kind;
  bool earlier_units;
};

void PrintTo(const SweepCase& sweep_case, std::ostream* out) {
  *out << FaultKindName(sweep_case.kind)
       << (sweep_case.earlier_units ? " over earlier units" : " without earlier units");
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(FaultKindName(info.param.kind)) +
         (info.param.earlier_units ? "_OverEarlierUnits" : "_WithoutEarlierUnits");
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    for (int planet = 1; planet <= 4; ++planet) {
      for (int year = FirstYear(kModel); year <= kLastYear; ++year) {
        disk_.PutFile(CoefficientPath(kModel, planet, year),
                      SampleCoefficientFile(planet, year, year == kLastYear ? 2 : 1));
      }
    }
    PutEarlierUnits();
    before_ = Take(disk_);

    FaultInjectingFileSystem counting(disk_);
    ASSERT_EQ(RunOnce(counting), std::nullopt);
    calls_ = counting.Calls();
    swept_ = FullSweep() ? calls_ : RepresentativeCalls(calls_);
    after_clean_run_ = Take(disk_);
    ASSERT_NE(after_clean_run_.count("ixsat.pas"), 0U);
    ASSERT_NE(after_clean_run_.count("elsat.pas"), 0U);
  }

  void PutEarlierUnits() {
    disk_.RemoveFile("ixsat.pas");
    disk_.RemoveFile("elsat.pas");
    if (GetParam().earlier_units) {
      disk_.PutFile("ixsat.pas", kOldIxsat);
      disk_.PutFile("elsat.pas", kOldElsat);
    }
  }

  MemoryFileSystem disk_;
  Snapshot before_;           // the data set and the earlier units
  Snapshot after_clean_run_;  // the data set and the expected units
  std::vector<FileCall> calls_;
  std::vector<FileCall> swept_;  // all of calls_, or the representative ones
};

TEST_P(FaultSweep, EveryFailingCallLeavesTheFilesAsTheyWere) {
  const FaultKind kind = GetParam().kind;
  int faulted_runs = 0;
  int failed_runs = 0;
  int successful_runs = 0;

  for (const FileCall& call : swept_) {
    if (!Applies(kind, call.operation)) continue;
    SCOPED_TRACE(Describe(call));
    PutEarlierUnits();
    ++faulted_runs;

    FaultInjectingFileSystem files(disk_);
    files.FailCall(call.number, kind);
    const std::optional<std::string> failure = RunOnce(files);
    ASSERT_TRUE(files.Fired());
    EXPECT_TRUE(files.OpenFiles().empty()) << "left open: " << files.OpenFiles().front();

    const Snapshot after = Take(disk_);
    if (failure) {
      ++failed_runs;
      EXPECT_EQ(*failure, ExpectedMessage(kind));
      EXPECT_EQ(Changed(before_, after), std::vector<std::string>{});
    } else {
      ++successful_runs;
      EXPECT_TRUE(SuccessIsRight(kind, call)) << "the run succeeded despite the fault";
      EXPECT_EQ(files.Destroyed(), 0) << "a file was released without its close";
      std::vector<std::string> leftovers = Changed(after_clean_run_, after);
      if (call.operation == FileOperation::Remove && leftovers.size() == 1) {
        // The kept second name of the earlier ixsat.pas (its name is new in
        // every run).
        const std::string& kept = files.Calls().at(static_cast<std::size_t>(call.number - 1)).path;
        EXPECT_EQ(leftovers.front(), kept);
        EXPECT_EQ(after.count(kept) != 0 ? after.at(kept) : "", kOldIxsat);
        disk_.RemoveFile(kept);
        leftovers.clear();
      }
      EXPECT_EQ(leftovers, std::vector<std::string>{});
    }

    FaultInjectingFileSystem again(disk_);
    EXPECT_EQ(RunOnce(again), std::nullopt) << "the run after the fault failed";
    EXPECT_TRUE(again.OpenFiles().empty());
    EXPECT_EQ(Changed(after_clean_run_, Take(disk_)), std::vector<std::string>{});
    if (HasFailure()) break;  // one report per kind is enough to go on
  }

  const std::string summary = std::string(FaultKindName(kind)) + ": " +
                              std::to_string(calls_.size()) + " calls per run, " +
                              (FullSweep() ? "all" : std::to_string(swept_.size())) +
                              " swept, " +
                              std::to_string(faulted_runs) + " faulted runs, " +
                              std::to_string(failed_runs) + " failed as expected, " +
                              std::to_string(successful_runs) + " rightly succeeded";
  RecordProperty("calls_per_run", static_cast<int>(calls_.size()));
  RecordProperty("calls_swept", static_cast<int>(swept_.size()));
  RecordProperty("faulted_runs", faulted_runs);
  RecordProperty("failed_runs", failed_runs);
  RecordProperty("successful_runs", successful_runs);
  std::printf("[  SWEEP   ] %s\n", summary.c_str());
  EXPECT_GT(failed_runs, 0);
}

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  for (const bool earlier_units : {true, false}) {
    for (const FaultKind kind : kAllFaultKinds) cases.push_back({kind, earlier_units});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FaultSweep, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace keldo::testing
