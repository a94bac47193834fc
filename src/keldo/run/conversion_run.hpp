// ConversionRun: one complete conversion of a coefficient set into the
// Pascal units "ixsat.pas" and "elsat.pas".
#pragma once

#include <cstdint>

#include "keldo/run/precision_model.hpp"
#include "keldo/run/status_operations.hpp"
#include "keldo/run/unit_comparison.hpp"

namespace keldo {

class FileSystem;

// The longest a run waits for another one by default, in milliseconds.
inline constexpr std::uint32_t kDefaultLockWaitMs = 30000;

// What a run does with the units besides writing them.
struct RunOptions {
  // Leave both units untouched when the new ones are byte for byte the
  // same (the status then shows "Units unchanged").
  bool only_if_changed = false;
  // The longest wait for another run that holds a directory of the units;
  // 0 does not wait. A wait that runs out fails the run (ELockNotGranted).
  std::uint32_t lock_wait_ms = kDefaultLockWaitMs;
};

// Converts every coefficient file of `model` found under the root of
// `inputs` and replaces both units under the root of `outputs` (unit_pair.hpp:
// one run at a time per directory, recovery of what dead runs left, the
// pair from one run). Returns once both units are in place and the status
// text reads "Processing Complete..."; any failure leaves as a
// keldo::Exception (with its location set where one is known), and then
// the units that were there before are left exactly as they were.
void ConversionRun(PrecisionModel model, const StatusOperations& status, FileSystem& inputs,
                   FileSystem& outputs, const RunOptions& options);

// The same, reading and writing under one root.
void ConversionRun(PrecisionModel model, const StatusOperations& status, FileSystem& files);

// The same over the real file system, in the current directory.
void ConversionRun(PrecisionModel model, const StatusOperations& status);

// Converts as a run does, with the same status texts and failures, but
// only compares what it would write with the units under the root of
// `outputs`; writes nothing. The first unit that is not the same decides
// the verdict; when both are, the status text reads "Units verified".
UnitsVerdict VerifyUnits(PrecisionModel model, const StatusOperations& status, FileSystem& inputs,
                         FileSystem& outputs, std::uint32_t lock_wait_ms = kDefaultLockWaitMs);

}  // namespace keldo
