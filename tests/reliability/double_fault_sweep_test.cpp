// The double-fault sweep: a run killed at a call, then the next run (the
// one that recovers what the first left) killed at a call of its own, then
// a recovery alone, as a third run begins with. After each pair of kills
// the disk holds the earlier pair or the new one, exactly, with no hidden
// name left.
//
// A kill is every call from the Nth on failing without effect (FailFrom):
// nothing the run tries after that reaches the disk, as when the process
// is gone. The sweep is in memory over a small Low data set (96 files, one
// record each). Swept for the first run: every call outside the files'
// turns (claiming the pair, and replacing it), and the first call of the
// first file's turn, after which the files' turns leave the same state;
// for the second run: every call up to its first file's turn (the
// recovery, and the claim) and, in optimised builds, every call after its
// last file.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "keldo/run/conversion_run.hpp"
#include "keldo/run/unit_pair_recovery.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/earlier_units.hpp"
#include "support/fault_injecting_file_system.hpp"
#include "support/memory_file_system.hpp"

namespace keldo::testing {
namespace {

constexpr PrecisionModel kModel = PrecisionModel::Low;

struct Pair {
  std::optional<std::string> ixsat;
  std::optional<std::string> elsat;
  bool operator==(const Pair&) const = default;
};

// A disk with the data set and, when `earlier`, the earlier units.
void Fill(MemoryFileSystem& disk, bool earlier) {
  for (int planet = 1; planet <= 4; ++planet) {
    for (int year = FirstYear(kModel); year <= kLastYear; ++year) {
      disk.PutFile(CoefficientPath(kModel, planet, year), SampleCoefficientFile(planet, year, 1));
    }
  }
  if (earlier) {
    disk.PutFile("ixsat.pas", kOldIxsat);
    disk.PutFile("elsat.pas", kOldElsat);
  }
}

// Runs one conversion over `files`; true when it succeeded.
bool Run(FileSystem& files) {
  try {
    ConversionRun(kModel, StatusOperations{}, files);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Runs a conversion killed before call `kill` (0: not killed); the calls
// it made.
std::vector<FileCall> RunKilled(MemoryFileSystem& disk, int kill) {
  FaultInjectingFileSystem files(disk);
  if (kill > 0) files.FailFrom(kill, FaultKind::ReadError);
  static_cast<void>(Run(files));
  EXPECT_EQ(files.OpenFiles(), std::vector<std::string>{});
  return files.Calls();
}

// The calls a kill point is chosen from: those outside the files' turns
// (before the first Open and after the last file's Close), and, when
// `first_of_turns`, the first Open itself.
std::vector<int> KillPoints(const std::vector<FileCall>& calls, bool first_of_turns) {
  const std::string last_file = CoefficientPath(kModel, 4, kLastYear);
  std::vector<int> points;
  bool in_turns = false;
  bool turns_over = false;
  for (const FileCall& call : calls) {
    if (!in_turns && !turns_over && call.operation == FileOperation::Open) {
      in_turns = true;
      if (first_of_turns) points.push_back(call.number);
    }
    if (!in_turns || turns_over) points.push_back(call.number);
    if (in_turns && call.operation == FileOperation::Close && call.path == last_file) {
      turns_over = true;
    }
  }
  return points;
}

// The number of the first Open of a coefficient file.
[[maybe_unused]] int FirstOpen(const std::vector<FileCall>& calls) {
  for (const FileCall& call : calls) {
    if (call.operation == FileOperation::Open) return call.number;
  }
  return static_cast<int>(calls.size());
}

// Every name on disk that is not a coefficient file or a unit.
std::vector<std::string> Strays(const MemoryFileSystem& disk) {
  std::vector<std::string> strays;
  for (const std::string& path : disk.FilePaths()) {
    if (path != "ixsat.pas" && path != "elsat.pas" && path.find('/') == std::string::npos) {
      strays.push_back(path);
    }
  }
  return strays;
}

Pair UnitsOn(const MemoryFileSystem& disk) {
  return {disk.FileBytes("ixsat.pas"), disk.FileBytes("elsat.pas")};
}

class DoubleFaultSweep : public ::testing::TestWithParam<bool> {};

TEST_P(DoubleFaultSweep, EveryKillOfTheRecoveringRunStillGivesOnePair) {
  const bool earlier = GetParam();
  MemoryFileSystem clean;
  Fill(clean, earlier);
  const Pair old_pair = UnitsOn(clean);
  const std::vector<FileCall> first_calls = RunKilled(clean, 0);
  const Pair new_pair = UnitsOn(clean);
  ASSERT_TRUE(new_pair.ixsat && new_pair.elsat);

  int trials = 0;
  for (const int first_kill : KillPoints(first_calls, /*first_of_turns=*/true)) {
    // What the second run does after this first kill, killed nowhere.
    MemoryFileSystem probe;
    Fill(probe, earlier);
    static_cast<void>(RunKilled(probe, first_kill));
    const std::vector<FileCall> second_calls = RunKilled(probe, 0);
    std::vector<int> second_kills = KillPoints(second_calls, /*first_of_turns=*/false);
#if !defined(__OPTIMIZE__)
    // Unoptimised and sanitizer builds, 15 to 30 times slower, kill the
    // second run only in its recovery and claim, before its first file.
    const int first_open = FirstOpen(second_calls);
    std::erase_if(second_kills, [&](int call) { return call > first_open; });
#endif
    second_kills.push_back(0);  // and the second run not killed at all

    for (const int second_kill : second_kills) {
      const FileCall& killed_at = first_calls[static_cast<std::size_t>(first_kill - 1)];
      SCOPED_TRACE("first run killed at call " + std::to_string(first_kill) + " (" +
                   FileOperationName(killed_at.operation) + " " + killed_at.path +
                   "), second at call " + std::to_string(second_kill));
      ++trials;
      MemoryFileSystem disk;
      Fill(disk, earlier);
      static_cast<void>(RunKilled(disk, first_kill));
      static_cast<void>(RunKilled(disk, second_kill));
      RecoverUnitPair(disk, "ixsat.pas", "elsat.pas");
      const Pair after = UnitsOn(disk);
      EXPECT_TRUE(after == old_pair || after == new_pair) << "a mixed pair";
      EXPECT_EQ(Strays(disk), std::vector<std::string>{}) << "a hidden name was left";
      if (::testing::Test::HasFailure()) return;  // one report is enough to go on
    }
  }
  std::printf("[  SWEEP   ] %s earlier units: %d pairs of kills\n", earlier ? "with" : "without",
              trials);
  ::testing::Test::RecordProperty("pairs_of_kills", trials);
}

INSTANTIATE_TEST_SUITE_P(Units, DoubleFaultSweep, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                           return row.param ? "OverEarlierUnits" : "WithoutEarlierUnits";
                         });

// Names another user put there are neither moved nor removed, and never
// become a unit, whatever state they would describe.
TEST(ForeignHiddenNames, AreLeftAloneByRecovery) {
  const std::string id = "00000000000000bb";
  struct Row {
    const char* name;
    std::vector<std::string> foreign;
  };
  const Row rows[] = {
      {"elsat ready alone (ixsat placed)", {".elsat.pas." + id + ".ready"}},
      {"both ready", {".ixsat.pas." + id + ".ready", ".elsat.pas." + id + ".ready"}},
      {"a backup with ixsat missing",
       {".ixsat.pas." + id + ".bak", ".ixsat.pas." + id + ".ready", ".elsat.pas." + id + ".ready"}},
      {"temporaries", {".ixsat.pas." + id + ".tmp", ".elsat.pas." + id + ".tmp"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFileSystem disk;
    disk.PutFile("elsat.pas", kOldElsat);
    if (std::string(row.name).find("missing") == std::string::npos) {
      disk.PutFile("ixsat.pas", kOldIxsat);
    }
    for (const std::string& name : row.foreign) disk.PutForeignFile(name, "planted");
    const Pair before = UnitsOn(disk);
    RecoverUnitPair(disk, "ixsat.pas", "elsat.pas");
    EXPECT_EQ(UnitsOn(disk), before);
    for (const std::string& name : row.foreign) EXPECT_EQ(disk.FileBytes(name), "planted") << name;
  }
}

// A recovery that cannot move or remove a dead run's name fails naming
// that name, not only "File access denied".
TEST(FailingRecovery, NamesTheFileItCouldNotHandle) {
  const std::string id = "00000000000000cc";
  struct Row {
    const char* name;
    std::vector<std::string> left;  // the dead run's names
    FileOperation failing;
    std::string location;
  };
  const Row rows[] = {
      {"a temporary that cannot be removed",
       {".ixsat.pas." + id + ".tmp"},
       FileOperation::Remove,
       ".ixsat.pas." + id + ".tmp"},
      {"elsat that cannot be placed",
       {".elsat.pas." + id + ".ready"},
       FileOperation::Rename,
       ".elsat.pas." + id + ".ready"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFileSystem disk;
    disk.PutFile("ixsat.pas", kOldIxsat);
    disk.PutFile("elsat.pas", kOldElsat);
    for (const std::string& name : row.left) disk.PutFile(name, "left by a dead run");
    FaultInjectingFileSystem counting(disk);
    RecoverUnitPair(counting, "ixsat.pas", "elsat.pas");
    int number = 0;
    for (const FileCall& call : counting.Calls()) {
      if (call.operation == row.failing && number == 0) number = call.number;
    }
    ASSERT_GT(number, 0);
    for (const std::string& name : row.left) disk.PutFile(name, "left by a dead run");
    disk.PutFile("elsat.pas", kOldElsat);
    FaultInjectingFileSystem failing(disk);
    failing.FailCall(number, FaultKind::AccessDenied);
    try {
      RecoverUnitPair(failing, "ixsat.pas", "elsat.pas");
      ADD_FAILURE() << "recovered despite the fault";
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.Message(), "File access denied");
      EXPECT_EQ(failure.Location(), row.location);
    }
  }
}

}  // namespace
}  // namespace keldo::testing
