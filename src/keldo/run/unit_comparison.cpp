#include "keldo/run/unit_comparison.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "keldo/errors.hpp"

namespace keldo {

UnitComparison::UnitComparison(FileSystem& files, std::string unit_path)
    : unit_path_(std::move(unit_path)) {
  try {
    on_disk_ = files.OpenForReading(unit_path_);
  } catch (EInOutError& failure) {
    if (failure.ErrorCode() != io_error::kFileNotFound) {
      failure.SetLocation(unit_path_);
      throw;
    }
  }
}

void UnitComparison::Write(std::string_view bytes) {
  if (!on_disk_ || differs_) return;
  read_back_.resize(bytes.size());
  const std::size_t got =
      AtLocation(unit_path_, [&] { return on_disk_->Read(std::span<char>(read_back_)); });
  const auto [written, read] =
      std::mismatch(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got),
                    read_back_.begin());
  line_ += std::count(bytes.begin(), written, '\n');
  differs_ = written != bytes.end();
}

void UnitComparison::WriteFilled(std::size_t size, const OutputFile::Filler& filler) {
  if (!on_disk_ || differs_) return;
  filled_.resize(size);
  filler.Fill(filled_);
  Write(std::string_view(filled_.data(), filled_.size()));
}

UnitComparison::Outcome UnitComparison::Finish() {
  if (!on_disk_) return {Verdict::Missing, 0};
  if (!differs_) {
    char extra = 0;
    differs_ = AtLocation(unit_path_, [&] { return on_disk_->Read({&extra, 1}); }) != 0;
  }
  AtLocation(unit_path_, [&] { on_disk_->Close(); });
  return differs_ ? Outcome{Verdict::Differs, line_} : Outcome{Verdict::Same, 0};
}

}  // namespace keldo
