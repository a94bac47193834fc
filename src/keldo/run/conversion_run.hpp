// ConversionRun: one complete conversion of a coefficient set into the
// Pascal units "ixsat.pas" and "elsat.pas".
#pragma once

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

// Converts every coefficient file of `model` found under the root of `files`
// and replaces both units there (unit_pair.hpp: one run at a time per
// directory, recovery of what dead runs left, the pair from one run). Returns once both units are in place and
// the status text reads "Processing Complete..."; any failure leaves as a
// keldo::Exception (with its location set where one is known), and then the
// units that were there before are left exactly as they were.
void ConversionRun(PrecisionModel model, const StatusOperations& status,
                   FileSystem& files);

// The same over the real file system, in the current directory.
void ConversionRun(PrecisionModel model, const StatusOperations& status);

}  // namespace keldo
