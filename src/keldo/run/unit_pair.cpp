#include "keldo/run/unit_pair.hpp"

#include <cassert>
#include <chrono>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/run/hidden_unit_names.hpp"
#include "keldo/run/unit_comparison.hpp"
#include "keldo/run/unit_pair_recovery.hpp"

namespace keldo {

namespace {

// Runs `operation`, ignoring a failure: for cleanup that can only try.
template <typename Operation>
void BestEffort(Operation operation) noexcept {
  try {
    operation();
  } catch (...) {
  }
}

}  // namespace

PendingUnit::PendingUnit(std::string unit_path, std::string target, std::uint64_t run_id)
    : unit_path_(std::move(unit_path)),
      target_(std::move(target)),
      temporary_path_(HiddenUnitName(target_, run_id, HiddenStage::Temporary)),
      ready_path_(HiddenUnitName(target_, run_id, HiddenStage::Ready)) {}

namespace {

// A filler that also adds what it put in place to a digest.
class DigestingFiller final : public OutputFile::Filler {
 public:
  DigestingFiller(const OutputFile::Filler& inner, UnitDigest& digest)
      : inner_(inner), digest_(digest) {}
  void Fill(std::span<char> room) const override {
    inner_.Fill(room);
    digest_.Add(std::string_view(room.data(), room.size()));
  }

 private:
  const OutputFile::Filler& inner_;
  UnitDigest& digest_;
};

}  // namespace

void PendingUnit::Write(std::string_view bytes) {
  if (digest_) digest_->Add(bytes);
  if (comparison_) {
    Compare(bytes);
    return;
  }
  AtLocation(unit_path_, [&] { output_->Write(bytes); });
}

void PendingUnit::WriteFilled(std::size_t size, const OutputFile::Filler& filler) {
  std::optional<DigestingFiller> digesting;
  const OutputFile::Filler& used = digest_ ? digesting.emplace(filler, *digest_) : filler;
  if (comparison_) {
    AtLocation(unit_path_, [&] { comparison_->WriteFilled(size, used); });
    if (comparison_->KnownToDiffer()) pair_->StartWriting();
    return;
  }
  AtLocation(unit_path_, [&] { output_->WriteFilled(size, used); });
}

void PendingUnit::Compare(std::string_view bytes) {
  AtLocation(unit_path_, [&] { comparison_->Write(bytes); });
  if (comparison_->KnownToDiffer()) pair_->StartWriting();
}

UnitPair::UnitPair(FileSystem& files, const std::string& first_path, const std::string& second_path,
                   const LockWait& wait, bool only_if_changed)
    : files_(files), run_id_(NewRunId()) {
  std::string first_target = AtLocation(first_path, [&] { return files_.ResolveUnit(first_path); });
  std::string second_target =
      AtLocation(second_path, [&] { return files_.ResolveUnit(second_path); });
  // Two units that are one file (one a link to the other) cannot be two
  // units: replacing one would replace the other.
  AtLocation(second_path, [&] {
    if (first_target == second_target) throw EInOutError(io_error::kAccessDenied);
  });
  const std::string first_directory = DirectoryOf(first_target);
  const std::string second_directory = DirectoryOf(second_target);
  if (first_directory == second_directory) {
    locks_.push_back(
        AtLocation(first_path, [&] { return files_.LockDirectory(first_directory, wait); }));
  } else {
    LockInGlobalOrder(first_directory, first_path, second_directory, second_path, wait);
  }

  AtLocation(second_path, [&] {
    const NameStatus first_file = files_.StatName(first_target);
    const NameStatus second_file = files_.StatName(second_target);
    // One name reached by two paths ("dir/../ixsat.pas"); units that are
    // two hard links of one file are replaced as two names.
    if (first_file.exists && second_file.exists && first_file.inode != 0 && first_file.links == 1 &&
        first_file.device == second_file.device && first_file.inode == second_file.inode) {
      throw EInOutError(io_error::kAccessDenied);
    }
  });

  RecoverUnitPair(files_, first_target, second_target);

  first_.reset(new PendingUnit(first_path, std::move(first_target), run_id_));
  first_->digest_.emplace();
  second_.reset(new PendingUnit(second_path, std::move(second_target), run_id_));
  backup_path_ = HiddenUnitName(first_->target_, run_id_, HiddenStage::Backup);
  // Both checks come before either temporary, so a unit that may not be
  // replaced fails the run before anything is created.
  const PendingUnit* in_place_only = nullptr;
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    unit->judged_ = AtLocation(unit->unit_path_, [&] { return files_.StatName(unit->target_); });
    const Replaceability how =
        AtLocation(unit->unit_path_, [&] { return files_.CheckReplaceable(unit->target_); });
    if (how == Replaceability::InPlaceOnly && in_place_only == nullptr) in_place_only = unit;
  }
  if (in_place_only != nullptr) {
    // No hidden name is made that this user could not remove again: both
    // units are written in place, or, when one is missing, the run fails.
    const bool both_exist =
        NameExists(files_, first_->target_) && NameExists(files_, second_->target_);
    AtLocation(in_place_only->unit_path_, [&] {
      if (!both_exist) throw EInOutError(io_error::kAccessDenied);
    });
  }
  in_place_only_ = in_place_only != nullptr;
  if (only_if_changed) {
    for (PendingUnit* unit : {first_.get(), second_.get()}) {
      unit->comparison_ = AtLocation(unit->unit_path_, [&] {
        return std::make_unique<UnitComparison>(files_, unit->target_);
      });
      unit->pair_ = this;
    }
    // A missing unit differs before the first byte.
    if (first_->comparison_->KnownToDiffer() || second_->comparison_->KnownToDiffer()) {
      StartWriting();
    }
    return;
  }
  CreateOutputs(in_place_only_);
}

void UnitPair::CreateOutputs(bool in_place_only) {
  if (in_place_only) {
    CreateScratchFiles();
    return;
  }
  try {
    CreateTemporaries();
  } catch (const ENewNameRefused&) {
    RemoveHiddenNames();  // no destructor runs for a pair never made
    const bool both_exist =
        NameExists(files_, first_->target_) && NameExists(files_, second_->target_);
    if (!both_exist) throw;
    CreateScratchFiles();
  } catch (...) {
    RemoveHiddenNames();
    throw;
  }
}

void UnitPair::StartWriting() {
  CreateOutputs(in_place_only_);
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    AtLocation(unit->unit_path_, [&] { unit->comparison_->CopyWrittenTo(*unit->output_); });
  }
  for (PendingUnit* unit : {first_.get(), second_.get()}) unit->comparison_.reset();
}

void UnitPair::LockInGlobalOrder(const std::string& first_directory, const std::string& first_path,
                                 const std::string& second_directory,
                                 const std::string& second_path, const LockWait& wait) {
  // Always the same order for every run, by which directory it is (not by
  // how it is named), so two runs never hold one directory each while
  // waiting for the other's.
  struct Entry {
    const std::string* directory;
    const std::string* unit;
    NameStatus identity;
  };
  Entry entries[] = {{&first_directory, &first_path, {}}, {&second_directory, &second_path, {}}};
  for (Entry& entry : entries) {
    entry.identity = AtLocation(*entry.unit, [&] { return files_.StatName(*entry.directory); });
  }
  const auto key = [](const Entry& entry) {
    return std::pair(entry.identity.device, entry.identity.inode);
  };
  if (key(entries[1]) < key(entries[0])) std::swap(entries[0], entries[1]);
  bool waited = false;
  LockWait once = wait;
  once.on_wait = [&](const std::string& directory, long holder) {
    if (!waited && wait.on_wait) wait.on_wait(directory, holder);
    waited = true;
  };
  // The limit is for the whole wait: the second directory gets what the
  // first left of it.
  const auto start = std::chrono::steady_clock::now();
  for (const Entry& entry : entries) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    once.limit_ms = spent >= wait.limit_ms ? 0 : wait.limit_ms - static_cast<std::uint32_t>(spent);
    locks_.push_back(
        AtLocation(*entry.unit, [&] { return files_.LockDirectory(*entry.directory, once); }));
  }
}

void UnitPair::CreateScratchFiles() {
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    std::unique_ptr<ScratchFile> scratch = files_.CreateScratch();
    unit->scratch_ = scratch.get();
    unit->output_ = std::move(scratch);
  }
}

void UnitPair::CreateTemporaries() {
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    assert(unit->stage_ == PendingUnit::Stage::None && unit->output_ == nullptr);
    unit->output_ = AtLocation(unit->unit_path_, [&] {
      return files_.CreateExclusive(unit->temporary_path_, unit->target_);
    });
    unit->stage_ = PendingUnit::Stage::Temporary;
  }
}

UnitPair::~UnitPair() {
  if (!committed_) RemoveHiddenNames();
}

void UnitPair::RemoveHiddenNames() noexcept {
  // The second unit's names first: a kill between the removals must leave
  // ".ix.ready" alone ("never placed"), never ".el.ready" alone, which
  // recovery reads as "ixsat.pas placed" and would complete.
  for (PendingUnit* unit : {second_.get(), first_.get()}) {
    if (unit == nullptr) continue;
    unit->output_.reset();
    if (unit->stage_ != PendingUnit::Stage::None) {
      BestEffort([&] { files_.Remove(unit->HiddenPath()); });
    }
    unit->stage_ = PendingUnit::Stage::None;
  }
  if (has_backup_) BestEffort([&] { files_.Remove(backup_path_); });
  has_backup_ = false;
}

bool UnitPair::Replace() {
  PendingUnit& first = *first_;
  PendingUnit& second = *second_;
  if (first.comparison_) {
    // Nothing differed while the run wrote: the ends decide.
    bool same = true;
    for (PendingUnit* unit : {&first, &second}) {
      same = AtLocation(unit->unit_path_,
                        [&] {
                          return unit->comparison_->Finish(/*count_line=*/false).kind ==
                                 UnitsVerdict::Kind::Same;
                        }) &&
             same;
    }
    if (same) {
      // (Both checked as for a replacement, so that a unit that is no
      // longer the file compared is not called unchanged.)
      for (PendingUnit* unit : {&first, &second}) CheckStillReplaceable(*unit);
      for (PendingUnit* unit : {&first, &second}) unit->comparison_.reset();
      return false;
    }
    StartWriting();
  }
  for (PendingUnit* unit : {&first, &second}) {
    AtLocation(unit->unit_path_, [&] { unit->output_->Close(); });
  }
  for (PendingUnit* unit : {&first, &second}) CheckStillReplaceable(*unit);

  if (first.scratch_ == nullptr) {
    // The second unit's ready name carries the digest of the first unit's
    // bytes: the proof that lets recovery tell the first unit this run
    // placed from one another user's run put there since.
    second.ready_path_ = ProvenReadyName(second.target_, run_id_, first.digest_->Value());
  }

  const InterruptionsDeferred deferred;
  // Both outputs are of one kind, and nothing is placed yet.
  assert((first.scratch_ == nullptr) == (second.scratch_ == nullptr));
  assert(!committed_ && !has_backup_);
  if (first.scratch_ != nullptr) {
    WriteInPlace();
    return true;
  }
  for (PendingUnit* unit : {&first, &second}) {
    assert(unit->stage_ == PendingUnit::Stage::Temporary);
    AtLocation(unit->unit_path_, [&] { files_.Rename(unit->temporary_path_, unit->ready_path_); });
    unit->stage_ = PendingUnit::Stage::Ready;
  }

  AtLocation(first.unit_path_, [&] {
    try {
      files_.MakeBackup(first.target_, backup_path_, first.judged_);
      has_backup_ = true;
    } catch (EInOutError& failure) {
      // No earlier first unit: nothing to keep.
      if (failure.ErrorCode() != io_error::kFileNotFound) throw;
    }
  });

  // Step e: both ready names exist, so recovery can finish either way.
  assert(first.stage_ == PendingUnit::Stage::Ready && second.stage_ == PendingUnit::Stage::Ready);
  AtLocation(first.unit_path_, [&] { files_.Rename(first.ready_path_, first.target_); });
  first.stage_ = PendingUnit::Stage::None;
  committed_ = true;
  try {
    AtLocation(second.unit_path_, [&] { files_.Rename(second.ready_path_, second.target_); });
  } catch (...) {
    UndoFirstPlacement();
    throw;
  }
  second.stage_ = PendingUnit::Stage::None;
  assert(committed_ && first.stage_ == PendingUnit::Stage::None);

  // The pair is in place: nothing from here on may fail the run.
  BestEffort([&] {
    const std::string first_directory = DirectoryOf(first.target_);
    const std::string second_directory = DirectoryOf(second.target_);
    files_.SyncDirectory(first_directory);
    if (second_directory != first_directory) files_.SyncDirectory(second_directory);
  });
  if (has_backup_) BestEffort([&] { files_.Remove(backup_path_); });
  has_backup_ = false;
  return true;
}

void UnitPair::CheckStillReplaceable(const PendingUnit& unit) {
  AtLocation(unit.unit_path_, [&] {
    // A unit that may now be written only in place (another user made
    // the name since the claim), or that is no longer the file judged,
    // is not replaced: its name is not this run's to take.
    const Replaceability how = files_.CheckReplaceable(unit.target_);
    if ((how == Replaceability::InPlaceOnly && unit.scratch_ == nullptr && !in_place_only_) ||
        !SameJudgedFile(unit.judged_, files_.StatName(unit.target_))) {
      throw EInOutError(io_error::kAccessDenied);
    }
  });
}

void UnitPair::WriteInPlace() {
  assert(first_->scratch_ != nullptr && second_->scratch_ != nullptr);
  assert(first_->stage_ == PendingUnit::Stage::None && second_->stage_ == PendingUnit::Stage::None);
  // Both reservations come first, so a full disk fails the run before the
  // first byte of either unit is overwritten.
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    AtLocation(unit->unit_path_,
               [&] { files_.ReserveSpace(unit->target_, unit->scratch_->Size(), unit->judged_); });
  }
  for (PendingUnit* unit : {first_.get(), second_.get()}) {
    AtLocation(unit->unit_path_,
               [&] { files_.CopyOver(*unit->scratch_, unit->target_, unit->judged_); });
  }
}

void UnitPair::UndoFirstPlacement() noexcept {
  PendingUnit& first = *first_;
  // Only between the two placing renames: the first placed, the second not.
  assert(committed_ && first.stage_ == PendingUnit::Stage::None &&
         second_->stage_ == PendingUnit::Stage::Ready);
  try {
    files_.Rename(first.target_, first.ready_path_);
  } catch (...) {
    return;  // still committed: the names stay for recovery
  }
  first.stage_ = PendingUnit::Stage::Ready;
  if (has_backup_) {
    try {
      files_.Rename(backup_path_, first.target_);
      has_backup_ = false;
    } catch (...) {
      // The earlier unit lives on under its backup name, which recovery
      // puts back (both ready names say the pair was never placed).
      return;
    }
  }
  committed_ = false;
  RemoveHiddenNames();
}

}  // namespace keldo
