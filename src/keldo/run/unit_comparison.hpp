// UnitComparison: what a run would write to a unit, compared as it is
// written with the unit already on disk, writing nothing.
//
// The bytes are compared in order, a block at a time; the first difference
// is kept, and the number of its line (from 1, lines ending in LF) is
// counted only then. Writes after it are dropped. A unit on disk that is
// longer than what is written differs at the line after the last one
// written. A unit that is not there is "missing". A run's --if-changed
// test compares through here too (unit_pair.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {

// Whether a unit on disk is exactly what a run would write.
struct UnitsVerdict {
  enum class Kind { Same, Differs, Missing };
  Kind kind = Kind::Same;
  std::string unit;       // the unit that is not the same (Differs, Missing)
  std::int64_t line = 0;  // its first line that differs (Differs)
};

class UnitComparison {
 public:
  // Opens the unit `unit_path` of `files` for reading as a run would
  // replace it (FileSystem::OpenUnitForReading); a failure other
  // than a missing file leaves as EInOutError with the unit as location.
  UnitComparison(FileSystem& files, std::string unit_path);

  // Written bytes are compared in blocks of this size: one read of the
  // unit on disk per block, not per line.
  static constexpr std::size_t kBlockBytes = kFileBlockBytes;

  void Write(std::string_view bytes);
  // Compares `size` bytes put in place by `filler`.
  void WriteFilled(std::size_t size, const OutputFile::Filler& filler);

  // After the last Write. The line of a difference is counted only when
  // `count_line` (it reads the unit on disk again up to it).
  UnitsVerdict Finish(bool count_line = true);

  // True once the verdict cannot be Same: the unit is missing, or a
  // difference is found. Later writes are not compared.
  bool KnownToDiffer() const noexcept { return !on_disk_ || differs_; }

  const std::string& UnitPath() const noexcept { return unit_path_; }

 private:
  void ComparePending();
  // The line of the byte at `offset` of the unit on disk.
  std::int64_t LineAt(std::uint64_t offset);

  FileSystem& files_;
  std::string unit_path_;
  std::unique_ptr<InputFile> on_disk_;  // null when missing
  std::string pending_;                 // written, not yet compared
  std::vector<char> read_back_;
  std::uint64_t same_bytes_ = 0;  // compared and found the same
  bool differs_ = false;
  bool finished_ = false;  // Finish was called: no more writes
};

}  // namespace keldo
