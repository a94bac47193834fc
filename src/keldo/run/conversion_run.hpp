// ConversionRun: one complete conversion of a coefficient set into the
// Pascal units "ixsat.pas" and "elsat.pas".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keldo/run/precision_model.hpp"

namespace keldo {

class FileSystem;

// What the caller offers the run: set the status text, and repaint at once;
// and, optionally, hear once that the run waits for another run that holds
// a directory of the units (the directory, relative to the units' root,
// "" for the root itself, and the holder's process id, 0 where unknown),
// and be asked about ten times a second while it waits whether to go on
// waiting (a window handles its events there; false gives up).
struct StatusOperations {
  std::function<void(const std::string&)> set_status_text;
  std::function<void()> repaint_now;
  std::function<void(const std::string& directory, long holder)> waiting_for_other_run;
  std::function<bool()> keep_waiting;
};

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
void ConversionRun(PrecisionModel model, const StatusOperations& status,
                   FileSystem& files);

// The same over the real file system, in the current directory.
void ConversionRun(PrecisionModel model, const StatusOperations& status);

// Whether the units under the root of `outputs` are exactly what a run over
// `inputs` would write.
struct UnitsVerdict {
  enum class Kind { Same, Differs, Missing };
  Kind kind = Kind::Same;
  std::string unit;        // the first unit that is not the same
  std::int64_t line = 0;   // its first line that differs (Differs)
};

// Converts as a run does, with the same status texts and failures, but
// only compares what it would write with the units there; writes nothing.
UnitsVerdict VerifyUnits(PrecisionModel model, const StatusOperations& status,
                         FileSystem& inputs, FileSystem& outputs,
                         std::uint32_t lock_wait_ms = kDefaultLockWaitMs);

}  // namespace keldo
