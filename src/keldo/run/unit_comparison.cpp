#include "keldo/run/unit_comparison.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>
#include <utility>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"

namespace keldo {

UnitComparison::UnitComparison(FileSystem& files, std::string unit_path)
    : files_(files), unit_path_(std::move(unit_path)) {
  AtLocation(unit_path_, [&] {
    try {
      on_disk_ = files_.OpenUnitForReading(unit_path_);
    } catch (EInOutError& failure) {
      if (failure.ErrorCode() != io_error::kFileNotFound) throw;
    }
  });
  pending_.reserve(kBlockBytes);
}

void UnitComparison::Write(std::string_view bytes) {
  assert(!finished_);
  if (!on_disk_ || differs_) return;
  pending_.append(bytes);
  if (pending_.size() >= kBlockBytes) ComparePending();
}

void UnitComparison::WriteFilled(std::size_t size, const OutputFile::Filler& filler) {
  assert(!finished_);
  if (!on_disk_ || differs_) return;
  const std::size_t start = pending_.size();
  pending_.resize(start + size);
  filler.Fill(std::span<char>(pending_).subspan(start));
  if (pending_.size() >= kBlockBytes) ComparePending();
}

void UnitComparison::ComparePending() {
  read_back_.resize(pending_.size());
  const std::size_t got =
      AtLocation(unit_path_, [&] { return on_disk_->Read(std::span<char>(read_back_)); });
  // memcmp first: it compares a word or more at a time, std::mismatch a
  // byte; the byte where they part is looked for only once they do.
  if (got == pending_.size() && std::memcmp(pending_.data(), read_back_.data(), got) == 0) {
    same_bytes_ += got;
  } else {
    const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(got);
    const auto written = std::mismatch(pending_.begin(), end, read_back_.begin()).first;
    same_bytes_ += static_cast<std::uint64_t>(written - pending_.begin());
    differs_ = true;
  }
  pending_.clear();
}

std::int64_t UnitComparison::LineAt(std::uint64_t offset) {
  // The bytes before the difference are the same on disk as written.
  std::unique_ptr<InputFile> again =
      AtLocation(unit_path_, [&] { return files_.OpenUnitForReading(unit_path_); });
  std::int64_t line = 1;
  read_back_.resize(kBlockBytes);
  while (offset > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(offset, kBlockBytes));
    const std::size_t got = AtLocation(
        unit_path_, [&] { return again->Read(std::span<char>(read_back_).first(want)); });
    if (got == 0) break;
    line +=
        std::count(read_back_.begin(), read_back_.begin() + static_cast<std::ptrdiff_t>(got), '\n');
    offset -= got;
  }
  return line;
}

UnitsVerdict UnitComparison::Finish(bool count_line) {
  assert(!finished_);
  finished_ = true;
  if (!on_disk_) return {UnitsVerdict::Kind::Missing, unit_path_, 0};
  if (!differs_ && !pending_.empty()) ComparePending();
  if (!differs_) {
    char extra = 0;
    differs_ = AtLocation(unit_path_, [&] { return on_disk_->Read({&extra, 1}); }) != 0;
  }
  AtLocation(unit_path_, [&] { on_disk_->Close(); });
  if (!differs_) return {};
  return {UnitsVerdict::Kind::Differs, unit_path_, count_line ? LineAt(same_bytes_) : 0};
}

}  // namespace keldo
