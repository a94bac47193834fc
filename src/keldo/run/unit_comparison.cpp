#include "keldo/run/unit_comparison.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"

namespace keldo {

namespace {

// Two 64-bit lanes; the compiler keeps them in a vector register (SSE2,
// NEON) or, without one, in two ordinary ones.
using WordPair = std::uint64_t __attribute__((vector_size(16)));

// Adds one compared block to the digest of the blocks before it: eight
// lanes of Fletcher sums over 8-byte words (a sum and a sum of sums per
// lane), so that a byte changed, moved or swapped with another changes it
// but for a chance of about one in 2^64. It guards against another
// process changing a unit while a run reads it, not against one that
// forges a unit.
std::uint64_t DigestBlock(std::uint64_t digest, const char* bytes, std::size_t size) {
  constexpr std::size_t kStep = 4 * sizeof(WordPair);
  // Named, not an array, so that they stay in registers.
  WordPair sum0{}, sum1{}, sum2{}, sum3{};
  WordPair weighted0{}, weighted1{}, weighted2{}, weighted3{};
  const auto load = [&](std::size_t at) {
    WordPair words;
    std::memcpy(&words, bytes + at, sizeof words);
    return words;
  };
  std::size_t at = 0;
  for (; at + kStep <= size; at += kStep) {
    sum0 += load(at);
    sum1 += load(at + 16);
    sum2 += load(at + 32);
    sum3 += load(at + 48);
    weighted0 += sum0;
    weighted1 += sum1;
    weighted2 += sum2;
    weighted3 += sum3;
  }
  std::uint64_t tail_sum = 0;
  std::uint64_t tail_weighted = 0;
  for (; at < size; ++at) {
    tail_sum += static_cast<unsigned char>(bytes[at]);
    tail_weighted += tail_sum;
  }
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
  std::uint64_t mixed = digest ^ size;
  const auto mix = [&](std::uint64_t value) {
    mixed = (mixed ^ value) * kOdd;
    mixed ^= mixed >> 31;
  };
  for (const WordPair& lanes :
       {sum0, sum1, sum2, sum3, weighted0, weighted1, weighted2, weighted3}) {
    mix(lanes[0]);
    mix(lanes[1]);
  }
  mix(tail_sum);
  mix(tail_weighted);
  return mixed;
}

}  // namespace

UnitComparison::UnitComparison(FileSystem& files, std::string unit_path)
    : files_(files), unit_path_(std::move(unit_path)) {
  AtLocation(unit_path_, [&] {
    try {
      on_disk_ = files_.OpenUnitForReading(unit_path_);
    } catch (EInOutError& failure) {
      if (failure.ErrorCode() != io_error::kFileNotFound) throw;
    }
  });
  if (on_disk_) {
    pending_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    read_back_.resize(kBlockBytes);
  }
}

void UnitComparison::Write(std::string_view bytes) {
  assert(!finished_);
  if (KnownToDiffer()) return;
  Take(bytes);
}

void UnitComparison::Take(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kBlockBytes - pending_size_);
    std::memcpy(pending_.get() + pending_size_, bytes.data(), n);
    pending_size_ += n;
    bytes.remove_prefix(n);
    if (pending_size_ == kBlockBytes) {
      ComparePending();
      if (differs_) {
        rest_.assign(bytes);
        return;
      }
    }
  }
}

void UnitComparison::WriteFilled(std::size_t size, const OutputFile::Filler& filler) {
  assert(!finished_);
  if (KnownToDiffer()) return;
  if (size < kBlockBytes - pending_size_) {
    filler.Fill(std::span<char>(pending_.get() + pending_size_, size));
    pending_size_ += size;
    return;
  }
  filled_.resize(size);
  filler.Fill(std::span<char>(filled_));
  Take(filled_);
}

void UnitComparison::ComparePending() {
  const std::size_t size = pending_size_;
  const std::size_t got = AtLocation(
      unit_path_, [&] { return on_disk_->Read(std::span<char>(read_back_).first(size)); });
  // memcmp first: it compares a word or more at a time, std::mismatch a
  // byte; the byte where they part is looked for only once they do.
  if (got == size && std::memcmp(pending_.get(), read_back_.data(), got) == 0) {
    same_bytes_ += got;
    same_blocks_ += got;
    digest_ = DigestBlock(digest_, read_back_.data(), got);
    pending_size_ = 0;
  } else {
    const char* written =
        std::mismatch(pending_.get(), pending_.get() + got, read_back_.begin()).first;
    same_bytes_ += static_cast<std::uint64_t>(written - pending_.get());
    differs_ = true;
  }
}

void UnitComparison::CopyWrittenTo(OutputFile& output) {
  if (!on_disk_) return;  // missing: nothing was taken
  // Read and handed on four blocks at a time from a page-aligned buffer,
  // so that the output passes them to the system without copying them
  // into its own buffer (WriteBuffer); the digest is still taken block by
  // block, as the blocks were compared.
  constexpr std::size_t kCopyBytes = 4 * kBlockBytes;
  constexpr std::align_val_t kPage{4096};
  const auto release = [](char* bytes) { ::operator delete[](bytes, kPage); };
  const std::unique_ptr<char[], decltype(release)> copy(
      static_cast<char*>(::operator new[](kCopyBytes, kPage)), release);
  AtLocation(unit_path_, [&] {
    // (After Finish the unit on disk is closed already; closing it again
    // does nothing.)
    std::unique_ptr<InputFile> again = files_.OpenUnitForReading(unit_path_);
    std::uint64_t digest = 0;
    for (std::uint64_t left = same_blocks_; left > 0;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBytes));
      const std::size_t got = again->Read(std::span<char>(copy.get(), want));
      if (got != want) throw Exception(unit_path_ + ": " + kFileChangedWhileRead);
      for (std::size_t at = 0; at < got; at += kBlockBytes) {
        digest = DigestBlock(digest, copy.get() + at, std::min(kBlockBytes, got - at));
      }
      output.Write(std::string_view(copy.get(), got));
      left -= got;
    }
    if (digest != digest_) throw Exception(unit_path_ + ": " + kFileChangedWhileRead);
    again->Close();
    output.Write(std::string_view(pending_.get(), pending_size_));
    output.Write(rest_);
    on_disk_->Close();
  });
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
  if (!differs_ && pending_size_ > 0) ComparePending();
  if (!differs_) {
    char extra = 0;
    differs_ = AtLocation(unit_path_, [&] { return on_disk_->Read({&extra, 1}); }) != 0;
  }
  AtLocation(unit_path_, [&] { on_disk_->Close(); });
  if (!differs_) return {};
  return {UnitsVerdict::Kind::Differs, unit_path_, count_line ? LineAt(same_bytes_) : 0};
}

}  // namespace keldo
