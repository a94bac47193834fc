// UnitComparison: what a run would write to a unit, compared as it is
// written with the unit already on disk, writing nothing.
//
// The bytes are compared in order as they come; the first difference is
// kept with the number of its line (from 1, lines ending in LF), and later
// writes are only counted. A unit on disk that is longer than what is
// written differs at the line after the last one written. A unit that is
// not there is "missing".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {

class UnitComparison {
 public:
  // Opens the unit `unit_path` of `files` for reading; a failure other
  // than a missing file leaves as EInOutError with the unit as location.
  UnitComparison(FileSystem& files, std::string unit_path);

  void Write(std::string_view bytes);
  // Compares `size` bytes put in place by `filler`.
  void WriteFilled(std::size_t size, const OutputFile::Filler& filler);

  enum class Verdict { Same, Differs, Missing };
  struct Outcome {
    Verdict verdict;
    std::int64_t line;  // the first line that differs (Differs only)
  };
  // After the last Write.
  Outcome Finish();

  const std::string& UnitPath() const noexcept { return unit_path_; }

 private:
  std::string unit_path_;
  std::unique_ptr<InputFile> on_disk_;  // null when missing
  bool differs_ = false;
  std::int64_t line_ = 1;  // the line the next byte written belongs to
  std::vector<char> read_back_;
  std::vector<char> filled_;
};

}  // namespace keldo
