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
// and, optionally, hear once that the run waits for another run in the
// same directory to finish.
struct StatusOperations {
  std::function<void(const std::string&)> set_status_text;
  std::function<void()> repaint_now;
  std::function<void()> waiting_for_other_run;
};

// What a run does with the units besides writing them.
struct RunOptions {
  // Leave both units untouched when the new ones are byte for byte the
  // same (the status then shows "Units unchanged").
  bool only_if_changed = false;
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
                         FileSystem& inputs, FileSystem& outputs);

}  // namespace keldo
