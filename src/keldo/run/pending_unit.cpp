#include "keldo/run/pending_unit.hpp"

#include <optional>
#include <utility>

#include "keldo/errors.hpp"

namespace keldo {

namespace {

template <typename Operation>
void AtUnit(const std::string& unit_path, Operation operation) {
  try {
    operation();
  } catch (Exception& failure) {
    failure.SetLocation(unit_path);
    throw;
  }
}

}  // namespace

PendingUnit::PendingUnit(FileSystem& files, std::string unit_path)
    : files_(files), unit_path_(std::move(unit_path)) {
  AtUnit(unit_path_, [&] {
    files_.CheckReplaceable(unit_path_);
    output_ = files_.CreateTemporary(unit_path_);
  });
  temporary_path_ = output_->Path();
}

PendingUnit::~PendingUnit() {
  output_.reset();
  if (temporary_path_.empty()) return;
  try {
    files_.Remove(temporary_path_);
  } catch (...) {
    // Nothing more can be done in a destructor; the earlier unit itself is
    // untouched, only a hidden temporary stays behind.
  }
}

void PendingUnit::Write(std::string_view bytes) {
  AtUnit(unit_path_, [&] { output_->Write(bytes); });
}

void PendingUnit::Finish() {
  AtUnit(unit_path_, [&] { output_->Close(); });
}

void PendingUnit::PutInPlace() {
  AtUnit(unit_path_, [&] { files_.Rename(temporary_path_, unit_path_); });
  temporary_path_.clear();
}

void ReplaceUnitPair(PendingUnit& first, PendingUnit& second) {
  FileSystem& files = first.files_;
  first.Finish();
  second.Finish();
  // The units may have been marked read-only while the run lasted.
  AtUnit(first.unit_path_, [&] { files.CheckReplaceable(first.unit_path_); });
  AtUnit(second.unit_path_, [&] { files.CheckReplaceable(second.unit_path_); });

  std::optional<std::string> backup;
  try {
    backup = files.LinkToNewName(first.unit_path_);
  } catch (EInOutError& failure) {
    if (failure.ErrorCode() != io_error::kFileNotFound) {
      failure.SetLocation(first.unit_path_);
      throw;
    }
    // No earlier first unit: nothing to keep.
  }
  auto forget_backup = [&] {
    if (!backup) return;
    try {
      files.Remove(*backup);
    } catch (const Exception&) {
      // Best effort: the backup only holds a second name of the old unit.
    }
  };

  try {
    first.PutInPlace();
  } catch (const Exception&) {
    forget_backup();
    throw;
  }
  try {
    second.PutInPlace();
  } catch (const Exception&) {
    try {
      if (backup) {
        files.Rename(*backup, first.unit_path_);
        backup.reset();
      } else {
        files.Remove(first.unit_path_);
      }
    } catch (const Exception&) {
      // The earlier first unit stays under its backup name; the failure
      // reported is the one that stopped the replacement.
    }
    throw;
  }
  forget_backup();
}

}  // namespace keldo
