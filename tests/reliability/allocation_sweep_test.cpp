// Allocation sweep: a whole conversion run in a real directory, repeated
// once per memory allocation the run makes, with that allocation failing
// (std::bad_alloc) -- or, in the persistent mode, that one and every later
// one, so that the cleanup meets failures too.
//
// After every such run: no descriptor is left open; the directory holds
// no other name, once the next run's recovery has done its part; a run
// that failed left the earlier units exactly, and only a run that
// succeeded has both new units; and a run without the fault succeeds.
// Nothing that can fail the run allocates past the replacement's commit
// point (unit_pair.hpp makes every name at claim time), so no failed
// allocation may end in the new pair.
//
// This program replaces the global operator new to count and fail
// allocations; nothing else is linked into it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "keldo/errors.hpp"
#include "keldo/io/posix_file_system.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/unit_pair_recovery.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/earlier_units.hpp"
#include "support/temp_dir.hpp"

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_fail_at{0};  // 0: no allocation fails
std::atomic<bool> g_persistent{false};

void* Allocate(std::size_t size) {
  const long number = ++g_allocations;
  const long fail_at = g_fail_at.load();
  if (fail_at != 0 && (g_persistent ? number >= fail_at : number == fail_at)) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace keldo::testing {
namespace {

constexpr PrecisionModel kModel = PrecisionModel::Low;

long OpenDescriptors() {
  return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                         std::filesystem::directory_iterator()));
}

// Runs one conversion with allocations failing from `fail_at` (0: none);
// "" on success, else what stopped it.
std::string RunWithFailingAllocation(const std::filesystem::path& root, long fail_at,
                                     bool persistent, long* allocations = nullptr) {
  std::string outcome;
  g_persistent = persistent;
  g_allocations = 0;
  g_fail_at = fail_at;
  try {
    PosixFileSystem files(root);
    ConversionRun(kModel, {}, files);
  } catch (const std::bad_alloc&) {
    outcome = "bad_alloc";
  } catch (const Exception&) {
    outcome = "exception";
  }
  g_fail_at = 0;
  if (allocations != nullptr) *allocations = g_allocations;
  return outcome.empty() ? std::string() : outcome;
}

struct SweepFigures {
  long runs = 0;
  long failed = 0;
  long succeeded = 0;
};

void Sweep(bool persistent) {
  TempDir dir;
  WriteDataSet(dir.Path(), kModel, 1);
  const auto put_earlier_units = [&] {
    WriteBytes(dir / "ixsat.pas", kOldIxsat);
    WriteBytes(dir / "elsat.pas", kOldElsat);
  };
  put_earlier_units();
  const std::set<std::string> names = Listing(dir.Path());

  long allocations = 0;
  ASSERT_EQ(RunWithFailingAllocation(dir.Path(), 0, false, &allocations), "");
  const std::string new_ixsat = ReadBytes(dir / "ixsat.pas");
  const std::string new_elsat = ReadBytes(dir / "elsat.pas");
  ASSERT_GT(allocations, 100);

  SweepFigures figures;
  const long descriptors = OpenDescriptors();
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    put_earlier_units();
    const std::string outcome = RunWithFailingAllocation(dir.Path(), n, persistent);
    ++figures.runs;
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor was left open";
    if (outcome.empty()) {
      ++figures.succeeded;
    } else {
      ++figures.failed;
    }
    if (!persistent) {
      // One failed allocation leaves the cleanup working: nothing is left.
      EXPECT_EQ(Listing(dir.Path()), names) << "a file was left behind";
    }
    {
      PosixFileSystem files(dir.Path());
      RecoverUnitPair(files, "ixsat.pas", "elsat.pas");
    }
    EXPECT_EQ(Listing(dir.Path()), names) << "a file was left behind";
    const std::string ixsat = ReadBytes(dir / "ixsat.pas");
    const std::string elsat = ReadBytes(dir / "elsat.pas");
    const bool earlier = ixsat == kOldIxsat && elsat == kOldElsat;
    const bool both_new = ixsat == new_ixsat && elsat == new_elsat;
    if (outcome.empty()) {
      EXPECT_TRUE(both_new) << "the run succeeded without the new pair";
    } else {
      EXPECT_TRUE(earlier) << "outcome '" << outcome << "' left other units than the earlier ones";
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::printf(
      "[  SWEEP   ] allocations%s: %ld per run, %ld faulted runs, %ld failed, "
      "%ld succeeded despite the failed allocation\n",
      persistent ? " from the Nth on" : "", allocations, figures.runs, figures.failed,
      figures.succeeded);
  ::testing::Test::RecordProperty("allocations_per_run", static_cast<int>(allocations));
  EXPECT_GT(figures.failed, 0);

  put_earlier_units();
  EXPECT_EQ(RunWithFailingAllocation(dir.Path(), 0, false), "");
  EXPECT_EQ(ReadBytes(dir / "elsat.pas"), new_elsat);
}

TEST(AllocationSweep, EveryFailingAllocationLeavesNothingBehind) { Sweep(/*persistent=*/false); }

TEST(AllocationSweep, AllocationsFailingFromEveryPointOnLeaveNothingBehind) {
  Sweep(/*persistent=*/true);
}

}  // namespace
}  // namespace keldo::testing
