// UnitPair and PendingUnit: writing the two units so that the pair on disk
// always comes from one run, whatever happens to the run.
//
// Claiming the pair (the UnitPair constructor), in this order:
// 1. resolve each unit: a unit that is a symbolic link stays one, and the
//    file it names is replaced instead, in that file's own directory; a
//    device, FIFO or socket, and two units that are one file, are refused;
// 2. lock the directories of both, in the order of their device and inode
//    (the same for every run), waiting a bounded time for any other run;
// 3. recover what dead runs left there (unit_pair_recovery.hpp);
// 4. check that both may be replaced, then create a temporary for each,
//    with the permission bits and group of the earlier unit.
// Each PendingUnit then writes into its temporary.
//
// A pair claimed `only_if_changed` where both units exist creates no
// temporary at first: each PendingUnit compares what it is given with its
// unit on disk (UnitComparison). At the first difference in either unit,
// both temporaries are created (or scratch files, as below) and each is
// given the bytes written so far, copied from its unit where they were
// found the same (checked against what was compared); the run then goes
// on writing them as above. When nothing differs to the end, no file is
// created, nothing is written, and Replace() leaves both units untouched.
//
// Replace() puts both in place, or on failure leaves both earlier units as
// they were. Its steps, and what the names on disk say after each, with
// "ix"/"el" the first/second unit and h the run's id (hidden_unit_names.hpp):
//
//   step                                   names of run h afterwards
//   a. close both temporaries              .ix.h.tmp  .el.h.tmp
//      (written through to the disk)
//   b. check both units again (they may
//      have been marked read-only, or
//      another user may have changed
//      their names: each must still be
//      the file judged at the claim)
//   c. rename each .tmp to .ready, the     .ix.h.ready  .el.h.d.ready
//      second's name carrying the digest d
//      of the first's bytes (the proof
//      recovery checks before completing)
//   d. give the earlier ix a backup name   .ix.h.ready  .el.h.d.ready  .ix.h.bak
//   e. rename .ix.h.ready over ix          .el.h.d.ready  .ix.h.bak   <- commit
//   f. rename .el.h.d.ready over el        .ix.h.bak
//   g. remove the backup                   (none)
//
// Before e a failure removes the run's names and changes no unit. After e
// the pair is new as soon as f is done, so when f fails, e is undone: ix is
// renamed back to .ix.h.ready (a state of step d), the backup put back and
// the names removed. Should undoing fail too, the names stay as they are and
// the next run's recovery completes the pair from them. Interruptions
// (interruption.hpp) are deferred from c to the end, so a signal meets
// either the temporaries alone or no name at all; a kill (or power loss)
// at any moment leaves a state of this table.
//
// Where a unit's directory takes no new file (creating the temporary is
// refused), or the sticky rule lets this user write a unit but not rename
// over it, and both units exist and may be written, the pair is written in
// place instead: both are converted into scratch files in the system's
// temporary directory, and only once the whole conversion has succeeded is
// the space for both reserved and each copied over its unit, keeping its
// inode. A failure while copying leaves a unit partly overwritten; it is
// reported like any other.
//
// Every failure on a unit carries the unit's path as its location.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"
#include "keldo/run/hidden_unit_names.hpp"
#include "keldo/run/unit_comparison.hpp"

namespace keldo {

class UnitPair;

class PendingUnit {
 public:
  void Write(std::string_view bytes);
  // Writes `size` bytes put in place by `filler` (OutputFile::WriteFilled).
  void WriteFilled(std::size_t size, const OutputFile::Filler& filler);

  // The unit's path as the run names it.
  const std::string& UnitPath() const noexcept { return unit_path_; }

 private:
  friend class UnitPair;

  // The comparison of an unchanged-so-far unit, and the pair to tell at
  // its first difference.
  void Compare(std::string_view bytes);

  // Which of its hidden names the unit has on disk now.
  enum class Stage { None, Temporary, Ready };

  PendingUnit(std::string unit_path, std::string target, std::uint64_t run_id);
  // The hidden name of the current stage.
  const std::string& HiddenPath() const noexcept {
    return stage_ == Stage::Ready ? ready_path_ : temporary_path_;
  }

  std::string unit_path_;
  std::string target_;  // the file replaced: the unit, or what its link names
  // Made when the unit is claimed, so that replacing and undoing allocate
  // nothing.
  std::string temporary_path_;
  std::string ready_path_;
  // What the target was when the pair was claimed: every later use of it
  // (the check before placing, the backup, writing in place) must find
  // this very file, or nothing at all where it was missing.
  NameStatus judged_;
  // Of every byte written, for the first unit only (the proof in the
  // second unit's ready name).
  std::optional<UnitDigest> digest_;
  std::unique_ptr<OutputFile> output_;
  ScratchFile* scratch_ = nullptr;  // output_, when the unit is written in place
  // While the pair compares (only_if_changed): the unit compared, and its
  // pair; output_ is then null.
  std::unique_ptr<UnitComparison> comparison_;
  UnitPair* pair_ = nullptr;
  Stage stage_ = Stage::None;
};

class UnitPair {
 public:
  // `wait` says how long to wait for another run that holds a directory;
  // its on_wait is called once, for the first directory waited for. With
  // `only_if_changed`, both units are compared first (see above).
  UnitPair(FileSystem& files, const std::string& first_path, const std::string& second_path,
           const LockWait& wait, bool only_if_changed = false);
  // A pair not replaced removes its temporaries (or, after the commit
  // point, leaves its names for recovery) and releases the locks.
  ~UnitPair();
  UnitPair(const UnitPair&) = delete;
  UnitPair& operator=(const UnitPair&) = delete;

  PendingUnit& First() noexcept { return *first_; }
  PendingUnit& Second() noexcept { return *second_; }

  // Puts both units in place (steps a to g above) and returns true. Should
  // removing the backup fail at the very end, the run still succeeds; the
  // next run's recovery removes it. Claimed `only_if_changed`, when both
  // new units hold exactly the bytes of the units there, it leaves those
  // untouched (contents, times, inode) and returns false.
  bool Replace();

 private:
  friend class PendingUnit;  // tells StartWriting of the first difference

  void LockInGlobalOrder(const std::string& first_directory, const std::string& first_path,
                         const std::string& second_directory, const std::string& second_path,
                         const LockWait& wait);
  // Creates the files both units are written into: temporaries, or, with
  // `in_place_only` or where the directory refuses a new name and both
  // units exist, scratch files.
  void CreateOutputs(bool in_place_only);
  void CreateTemporaries();
  void CreateScratchFiles();
  // At the first difference: the outputs, and in each what was compared.
  void StartWriting();
  // Step b for one unit.
  void CheckStillReplaceable(const PendingUnit& unit);
  void WriteInPlace();
  void RemoveHiddenNames() noexcept;
  void UndoFirstPlacement() noexcept;

  FileSystem& files_;
  std::uint64_t run_id_;
  std::vector<std::unique_ptr<DirectoryLock>> locks_;
  std::unique_ptr<PendingUnit> first_;
  std::unique_ptr<PendingUnit> second_;
  std::string backup_path_;     // the first unit's backup name, made at claim time
  bool has_backup_ = false;     // the backup exists on disk
  bool committed_ = false;      // step e done: the names now belong to recovery
  bool in_place_only_ = false;  // the units may only be written in place
};

}  // namespace keldo
