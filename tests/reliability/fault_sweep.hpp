// The fault sweep: a whole conversion run repeated once per file-system
// call, with that one call failing, and what must hold after each run.
//
// After every faulted run:
// - it failed with the message of the injected error ("Read beyond end of
//   file" for a short read: the file layer delivers fewer bytes only at a
//   file's end, so a partial record must never be decoded), except where
//   succeeding is right (SuccessIsRight);
// - a failed run left every file exactly as it was: the earlier units byte
//   for byte (or none where there were none), no temporary or backup file,
//   the coefficient files untouched; a run that succeeded left exactly the
//   expected units;
// - the new pair is never in place after a run that reports a failure, and
//   only a fault after the commit point (IsCommit) may end in the new pair
//   at all;
// - no file the run opened is still open, and a successful run closed
//   every file it opened rather than dropping it;
// - a following run without the fault succeeds and writes the expected
//   units.
// The sweep modes below (SweepMode) add faults that persist and runs that
// write the units in place.
// SweepDisk abstracts the storage under the run (in memory or a real
// directory), so both sweeps share these rules.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/hidden_unit_names.hpp"
#include "keldo/run/unit_pair_recovery.hpp"
#include "support/earlier_units.hpp"
#include "support/fault_injecting_file_system.hpp"

namespace keldo::testing {

// Every file under the root, by path, with its bytes.
using Snapshot = std::map<std::string, std::string>;

class SweepDisk {
 public:
  virtual ~SweepDisk() = default;
  virtual FileSystem& Files() = 0;
  virtual Snapshot Take() const = 0;
  // Puts earlier_ixsat and earlier_elsat in place, or removes both units.
  virtual void PutEarlierUnits(bool present) = 0;
  virtual void RemoveFile(const std::string& path) = 0;

  // The earlier units; RunSweep sets them for the --if-changed modes.
  std::string earlier_ixsat = kOldIxsat;
  std::string earlier_elsat = kOldElsat;
};

// The paths in `after` that `before` lacks or holds with other bytes.
inline std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after) {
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
inline bool Applies(FaultKind kind, FileOperation operation) {
  switch (kind) {
    case FaultKind::ShortRead:
      return operation == FileOperation::Read;
    case FaultKind::FailingClose:
      return operation == FileOperation::Close;
    default:
      return true;
  }
}

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where a run that meets the fault may rightly succeed:
// - "file not found" for the backup of the earlier ixsat.pas means there
//   is no earlier unit to keep, so none is kept;
// - writing the directory through to the disk may fail once the pair is
//   in place;
// - a temporary refused with "access denied" next to existing units makes
//   the run write them in place;
// - removing that second name is the run's last step, after both units are
//   in place; its failure leaves the second name (a hidden ".bak" file
//   holding the earlier ixsat.pas) and the run succeeds;
// - with --if-changed, a unit missing or coming short when it is compared
//   differs, so the new pair replaces it.
inline bool SuccessIsRight(FaultKind kind, const FileCall& call, bool earlier_units,
                           bool if_changed) {
  if (call.operation == FileOperation::Backup) return kind == FaultKind::MissingFile;
  // With --if-changed, a unit not found when it is opened for comparing,
  // or one whose read comes short (its end, by the layer's rule), differs
  // from the new one, which then replaces it.
  const bool unit = call.path == "ixsat.pas" || call.path == "elsat.pas";
  if (if_changed && unit && call.operation == FileOperation::Open) {
    return kind == FaultKind::MissingFile;
  }
  if (if_changed && unit && call.operation == FileOperation::Read) {
    return kind == FaultKind::ShortRead;
  }
  // A directory that refuses a temporary: units that exist are written in
  // place instead.
  if (call.operation == FileOperation::Create && kind == FaultKind::AccessDenied) {
    return earlier_units;
  }
  // Writing the directory through to the disk after the pair is in place
  // is for durability only.
  if (call.operation == FileOperation::Sync) return true;
  return call.operation == FileOperation::Remove && EndsWith(call.path, ".bak");
}

// The message of a run that `kind` at `call` failed. A read that comes
// short of a record is the end of the file: past the size the reader last
// learnt, "Read beyond end of file"; short of that size, the file was cut
// short while it was read.
inline std::string ExpectedMessage(FaultKind kind, const FileCall& call,
                                   const std::string& message) {
  if (kind == FaultKind::ShortRead &&
      message == call.path + ": the file changed while it was read") {
    return message;
  }
  return EInOutError::MessageFor(kind == FaultKind::ShortRead ? io_error::kReadBeyondEnd
                                                              : FaultErrorCode(kind));
}

inline std::string Describe(const FileCall& call) {
  return "call " + std::to_string(call.number) + " " + FileOperationName(call.operation) + " " +
         call.path;
}

// Runs one conversion; the failure's message, or nullopt on success.
inline std::optional<std::string> RunOnce(PrecisionModel model, FileSystem& files,
                                          const RunOptions& options = {}) {
  try {
    ConversionRun(model, StatusOperations{}, files, files, options);
    return std::nullopt;
  } catch (const Exception& failure) {
    return failure.Message();
  }
}

struct SweepCounts {
  int faulted = 0;
  int failed = 0;
  int succeeded = 0;
};

// How the faults of a sweep fall: on one call only; on one call and every
// later one (so the cleanup and the undoing meet failures too); or on one
// call of a run whose directory takes no new files, so that both units are
// written in place; or on one call of a run with --if-changed over earlier
// units that differ from the new ones only in the last byte of elsat.pas
// (so that both are compared to their ends, then copied), or that are the
// new ones (so that nothing may be written).
enum class SweepMode { OneCall, FromCall, InPlace, IfChanged, IfCurrent };

inline const char* SweepModeName(SweepMode mode) {
  switch (mode) {
    case SweepMode::OneCall:
      return "";
    case SweepMode::FromCall:
      return "_FromThatCallOn";
    case SweepMode::InPlace:
      return "_InPlace";
    case SweepMode::IfChanged:
      return "_IfChangedAtTheLastByte";
    case SweepMode::IfCurrent:
      return "_IfChangedOverCurrentUnits";
  }
  return "";
}

inline RunOptions OptionsOf(SweepMode mode) {
  return {.only_if_changed = mode == SweepMode::IfChanged || mode == SweepMode::IfCurrent};
}

// The commit point of a replacement (step e in unit_pair.hpp): the rename
// of the first unit's ready name over the first unit. Before it no new
// unit is in place; from it on the names on disk belong to the new pair.
// (Writing in place has no such point: the sweep never accepts its new
// pair from a failed run.)
inline bool IsCommit(const FileCall& call) {
  const std::string arrow = " -> ";
  const std::size_t at = call.path.find(arrow);
  if (call.operation != FileOperation::Rename || at == std::string::npos) return false;
  const std::string to = call.path.substr(at + arrow.size());
  const std::optional<HiddenName> from =
      ParseHiddenUnitName(BareName(call.path.substr(0, at)), BareName(to));
  return to == "ixsat.pas" && from && from->stage == HiddenStage::Ready;
}

// Whether a run that made `calls` passed its commit point before the call
// numbered `fault`.
inline bool CommittedBefore(const std::vector<FileCall>& calls, int fault) {
  for (const FileCall& call : calls) {
    if (call.number < fault && IsCommit(call)) return true;
  }
  return false;
}

// Whether `disk` holds both units as `after_clean_run` does.
inline bool HoldsNewPair(const Snapshot& disk, const Snapshot& after_clean_run) {
  for (const char* unit : {"ixsat.pas", "elsat.pas"}) {
    const auto now = disk.find(unit);
    const auto expected = after_clean_run.find(unit);
    if (now == disk.end() || expected == after_clean_run.end() || now->second != expected->second) {
      return false;
    }
  }
  return true;
}

// Runs only the recovery of what a run left, as the next run begins with.
inline void RecoverOnly(FileSystem& files) { RecoverUnitPair(files, "ixsat.pas", "elsat.pas"); }

// Sweeps `calls` with `kind`. `before` is the disk with the earlier units
// (or none, as `earlier_units` says), `after_clean_run` the disk after a
// run without a fault. Stops at the first call that breaks a rule.
//
// Beyond the rules above: with faults from a call on, a failed run may
// leave hidden names for recovery, and once recovered the disk holds the
// earlier pair exactly; only past the commit point, where undoing the
// first placement met the faults too, recovery completes the new pair
// instead. Writing in place, a failure while the second unit is copied
// over leaves the first one new (and says so).
inline SweepCounts SweepCalls(SweepDisk& disk, PrecisionModel model,
                              const std::vector<FileCall>& calls, FaultKind kind,
                              bool earlier_units, SweepMode mode, const Snapshot& before,
                              const Snapshot& after_clean_run) {
  SweepCounts counts;
  for (const FileCall& call : calls) {
    if (!Applies(kind, call.operation)) continue;
    SCOPED_TRACE(Describe(call));
    disk.PutEarlierUnits(earlier_units);
    ++counts.faulted;

    FaultInjectingFileSystem files(disk.Files());
    if (mode == SweepMode::FromCall) {
      files.FailFrom(call.number, kind);
    } else {
      files.FailCall(call.number, kind);
    }
    const std::optional<std::string> failure = RunOnce(model, files, OptionsOf(mode));
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(files.OpenFiles(), std::vector<std::string>{}) << "files left open";

    if (failure) {
      ++counts.failed;
      EXPECT_EQ(*failure, ExpectedMessage(kind, call, *failure));
      // (Over current units the earlier pair is the new one.)
      EXPECT_FALSE(mode != SweepMode::IfCurrent && HoldsNewPair(disk.Take(), after_clean_run))
          << "the run failed with the new pair in place";
      if (mode == SweepMode::FromCall) RecoverOnly(disk.Files());
      const Snapshot after = disk.Take();
      const std::vector<std::string> changed = Changed(before, after);
      const bool half_copied = mode == SweepMode::InPlace &&
                               call.operation == FileOperation::CopyOver &&
                               changed == std::vector<std::string>{"ixsat.pas"};
      const bool left_to_recovery =
          mode == SweepMode::FromCall && CommittedBefore(files.Calls(), call.number);
      if (left_to_recovery) {
        if (!changed.empty()) {
          EXPECT_EQ(Changed(after_clean_run, after), std::vector<std::string>{})
              << "neither the earlier pair nor the new one";
        }
      } else if (!half_copied) {
        EXPECT_EQ(changed, std::vector<std::string>{})
            << "a failed run changed the files before its commit point";
      }
    } else {
      ++counts.succeeded;
      EXPECT_TRUE(SuccessIsRight(kind, call, earlier_units, OptionsOf(mode).only_if_changed))
          << "the run succeeded despite the fault";
      // (Only a temporary given up for writing in place is dropped unclosed.)
      if (call.operation != FileOperation::Create) {
        EXPECT_EQ(files.Destroyed(), 0) << "a file was released without its close";
      }
      // A backup whose removal failed is left for the next run's recovery.
      RecoverOnly(disk.Files());
      EXPECT_EQ(Changed(after_clean_run, disk.Take()), std::vector<std::string>{});
    }

    FaultInjectingFileSystem again(disk.Files());
    EXPECT_EQ(RunOnce(model, again, OptionsOf(mode)), std::nullopt)
        << "the run after the fault failed";
    EXPECT_EQ(again.OpenFiles(), std::vector<std::string>{});
    EXPECT_EQ(Changed(after_clean_run, disk.Take()), std::vector<std::string>{});
    if (::testing::Test::HasFailure()) break;  // one report is enough to go on
  }
  return counts;
}

// Prints and records the figures of one sweep.
inline void ReportSweep(const std::string& name, std::size_t calls_per_run, std::size_t calls_swept,
                        const SweepCounts& counts) {
  ::testing::Test::RecordProperty("calls_per_run", static_cast<int>(calls_per_run));
  ::testing::Test::RecordProperty("calls_swept", static_cast<int>(calls_swept));
  ::testing::Test::RecordProperty("faulted_runs", counts.faulted);
  ::testing::Test::RecordProperty("failed_runs", counts.failed);
  ::testing::Test::RecordProperty("successful_runs", counts.succeeded);
  std::printf(
      "[  SWEEP   ] %s: %zu calls per run, %zu swept, %d faulted runs, "
      "%d failed as expected, %d rightly succeeded\n",
      name.c_str(), calls_per_run, calls_swept, counts.faulted, counts.failed, counts.succeeded);
}

// One parameter of a sweep: the kind of fault, whether earlier units stand
// in the directory when the run starts, and how the faults fall.
struct SweepCase {
  FaultKind kind;
  bool earlier_units;
  SweepMode mode = SweepMode::OneCall;
};

inline void PrintTo(const SweepCase& sweep_case, std::ostream* out) {
  *out << FaultKindName(sweep_case.kind)
       << (sweep_case.earlier_units ? " over earlier units" : " without earlier units")
       << SweepModeName(sweep_case.mode);
}

// One whole sweep of `sweep_case` over `disk`, which holds the data set:
// the earlier units put in place (or removed), a run without a fault that
// must write both units and whose calls are counted, then SweepCalls over
// the calls that `select` keeps of those, reported under `name`.
inline void RunSweep(
    SweepDisk& disk, PrecisionModel model, const SweepCase& sweep_case, const std::string& name,
    const std::function<std::vector<FileCall>(const std::vector<FileCall>&)>& select) {
  const SweepMode mode = sweep_case.mode;
  std::size_t units_changed = 2;  // both units, new
  if (mode == SweepMode::IfChanged || mode == SweepMode::IfCurrent) {
    disk.PutEarlierUnits(false);
    ASSERT_EQ(RunOnce(model, disk.Files()), std::nullopt);
    const Snapshot units = disk.Take();
    disk.earlier_ixsat = units.at("ixsat.pas");
    disk.earlier_elsat = units.at("elsat.pas");
    units_changed = 0;
    if (mode == SweepMode::IfChanged) {
      disk.earlier_elsat.back() = ' ';
      units_changed = 1;  // ixsat.pas holds the same bytes
    }
  }
  disk.PutEarlierUnits(sweep_case.earlier_units);
  const Snapshot before = disk.Take();

  FaultInjectingFileSystem counting(disk.Files());
  ASSERT_EQ(RunOnce(model, counting, OptionsOf(mode)), std::nullopt);
  const std::vector<FileCall> calls = counting.Calls();
  const Snapshot after_clean_run = disk.Take();
  ASSERT_EQ(Changed(before, after_clean_run).size(), units_changed);

  const std::vector<FileCall> swept = select(calls);
  const SweepCounts counts =
      SweepCalls(disk, model, swept, sweep_case.kind, sweep_case.earlier_units, sweep_case.mode,
                 before, after_clean_run);
  ReportSweep(name + ::testing::PrintToString(sweep_case), calls.size(), swept.size(), counts);
  // (A short read of a unit being compared is its end: the run rightly
  // replaces it, and a sweep of few calls may meet no other read.)
  if (!(OptionsOf(mode).only_if_changed && sweep_case.kind == FaultKind::ShortRead)) {
    EXPECT_GT(counts.failed, 0);
  }
}

inline std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(FaultKindName(info.param.kind)) +
         (info.param.earlier_units ? "_OverEarlierUnits" : "_WithoutEarlierUnits") +
         SweepModeName(info.param.mode);
}

// Every fault kind, with and without earlier units, on one call and from
// one call on; with `in_place`, also each kind over earlier units written
// in place (which needs them); each kind on one call of an --if-changed run
// over units that differ at their end and over current ones.
inline std::vector<SweepCase> AllSweepCases(bool in_place) {
  std::vector<SweepCase> cases;
  for (const SweepMode mode : {SweepMode::OneCall, SweepMode::FromCall}) {
    for (const bool earlier_units : {true, false}) {
      for (const FaultKind kind : kAllFaultKinds) cases.push_back({kind, earlier_units, mode});
    }
  }
  if (in_place) {
    for (const FaultKind kind : kAllFaultKinds) cases.push_back({kind, true, SweepMode::InPlace});
  }
  for (const SweepMode mode : {SweepMode::IfChanged, SweepMode::IfCurrent}) {
    for (const FaultKind kind : kAllFaultKinds) cases.push_back({kind, true, mode});
  }
  return cases;
}

}  // namespace keldo::testing
