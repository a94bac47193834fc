// UnitComparison: what a run would write to a unit, compared as it is
// written with the unit already on disk, writing nothing.
//
// The bytes are compared in order, in blocks of exactly kBlockBytes (the
// last one shorter); the first difference is kept, and the number of its
// line (from 1, lines ending in LF) is counted only then. Writes after it
// are dropped. A unit on disk that is longer than what is written differs
// at the line after the last one written. A unit that is not there is
// "missing".
//
// A run's --if-changed compares through here too (unit_pair.cpp), and at
// the first difference it hands what was written so far on to a new
// file: CopyWrittenTo copies the blocks found the same from the unit on
// disk and checks them against a digest of the blocks compared, so a unit
// changed on disk in the meantime fails the run instead of lending it
// bytes it never wrote.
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

  // Writes to `output` every byte written here so far, before or after
  // Finish: the blocks found the same, read from the unit on disk again,
  // then those not yet found so; nothing for a unit that is missing. Unit
  // bytes that no longer match the digest of the blocks compared fail with
  // Exception "<unit path>: the file changed while it was read". The unit
  // on disk is closed after.
  void CopyWrittenTo(OutputFile& output);

 private:
  // Compares the full block `pending_` holds.
  void ComparePending();
  void Take(std::string_view bytes);
  // The line of the byte at `offset` of the unit on disk.
  std::int64_t LineAt(std::uint64_t offset);

  FileSystem& files_;
  std::string unit_path_;
  std::unique_ptr<InputFile> on_disk_;  // null when missing
  // Written, not yet compared (or, after a difference, the block that
  // held it and what came before it in that block): pending_size_ bytes.
  std::unique_ptr<char[]> pending_;
  std::size_t pending_size_ = 0;
  std::string filled_;  // room for a WriteFilled that the block cannot take whole
  std::string rest_;    // what came after the block that differs, in its write
  std::vector<char> read_back_;
  std::uint64_t same_bytes_ = 0;   // compared and found the same
  std::uint64_t same_blocks_ = 0;  // the bytes of the blocks found the same
  std::uint64_t digest_ = 0;       // of those blocks (DigestBlock)
  bool differs_ = false;
  bool finished_ = false;  // Finish was called: no more writes
};

}  // namespace keldo
