// The synthetic sample data set: a well-formed, reproducible set of
// coefficient files for both precision models.
//
// Contract:
// - WriteSampleModel writes every coefficient file of `model` into
//   dir/higprec or dir/lowprec (created as needed; existing files of the same
//   names are replaced): 104 files from mars.1995 for High, 96 from mars.1997
//   for Low, through uranus.2020. A write that fails (a full disk, a file
//   size limit) throws "PATH: REASON" and removes the file it cut short.
//   An existing name is written only where it is a regular file of this
//   user's with no other name: a symbolic link (never followed), a node or
//   another user's file there throws "PATH: REASON" and is left as it is.
// - With the default options the files hold 21058 (High) and 6456 (Low)
//   element records in all, spread over the files by satellite count.
//   records_multiplier M multiplies those totals; records_per_file N > 0
//   writes exactly N element records into every file instead.
// - Every file is a header record and its element records, 370 bytes each;
//   every record ends in a line feed at offset 369. Headers carry the satellite
//   numbers, frequencies, intervals, `ienrf` equal to the element records
//   written, and `djori` the Julian day of 1 January 0h of the file's year.
//   Coefficients are 17-byte fields with mixed "E" and "D" exponents; every
//   number passes the reader's checks.
// - The bytes depend only on the set number, the model and the options: the
//   same arguments give the same files on every platform.
// Throws std::invalid_argument for bad options and std::runtime_error
// (naming the path) when a directory or file cannot be written.
#pragma once

#include <cstdint>
#include <filesystem>

#include "keldo/run/precision_model.hpp"

namespace keldo::sample {

struct SampleOptions {
  std::uint64_t set_number = 1;
  int records_multiplier = 1;
  int records_per_file = 0;  // 0: the natural counts; >0: exactly this many per file
};

void WriteSampleModel(const std::filesystem::path& dir, PrecisionModel model,
                      const SampleOptions& options = {});

// Both models: dir/higprec and dir/lowprec.
void WriteSampleDataSet(const std::filesystem::path& dir, const SampleOptions& options = {});

}  // namespace keldo::sample
