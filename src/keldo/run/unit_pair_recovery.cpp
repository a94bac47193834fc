#include "keldo/run/unit_pair_recovery.hpp"

#include <map>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/run/hidden_unit_names.hpp"

namespace keldo {

namespace {

// What one dead run left: the hidden names found, by unit and stage.
struct DeadRun {
  bool first_temporary = false;
  bool first_ready = false;
  bool first_backup = false;
  bool second_temporary = false;
  bool second_ready = false;
};

// Whether the hidden name `path` is a file a run of this user made: a
// regular file (never a link), owned by this user, with no other name --
// or, for the backup, with the earlier first unit `unit` as its other name
// (a backup made by a hard link while that unit is still in place).
// Anything else with a hidden name was put there by someone else: recovery
// neither moves nor removes it, and it never becomes a unit.
bool MadeByThisUser(FileSystem& files, const std::string& path, HiddenStage stage,
                    const std::string& unit) {
  const NameStatus name = AtLocation(path, [&] { return files.StatName(path); });
  if (!name.exists || !name.regular || !name.owned) return false;
  if (name.links == 1) return true;
  if (stage != HiddenStage::Backup || name.links != 2) return false;
  const NameStatus earlier = AtLocation(unit, [&] { return files.StatName(unit); });
  return earlier.exists && earlier.inode != 0 && earlier.device == name.device &&
         earlier.inode == name.inode;
}

void Collect(FileSystem& files, const std::string& unit, bool is_first,
             std::map<std::uint64_t, DeadRun>& runs) {
  const std::string bare = BareName(unit);
  const std::string directory = DirectoryOf(unit);
  const std::vector<std::string> names =
      AtLocation(unit, [&] { return files.ListDirectory(directory); });
  for (const std::string& name : names) {
    const std::optional<HiddenName> hidden = ParseHiddenUnitName(name, bare);
    if (!hidden) continue;
    // Only the first unit ever gets a backup.
    if (hidden->stage == HiddenStage::Backup && !is_first) continue;
    if (!MadeByThisUser(files, directory + name, hidden->stage, unit)) continue;
    DeadRun& run = runs[hidden->run_id];
    switch (hidden->stage) {
      case HiddenStage::Temporary:
        (is_first ? run.first_temporary : run.second_temporary) = true;
        break;
      case HiddenStage::Ready:
        (is_first ? run.first_ready : run.second_ready) = true;
        break;
      case HiddenStage::Backup:
        run.first_backup = true;
        break;
    }
  }
}

}  // namespace

void RecoverUnitPair(FileSystem& files, const std::string& first, const std::string& second) {
  std::map<std::uint64_t, DeadRun> runs;
  Collect(files, first, /*is_first=*/true, runs);
  Collect(files, second, /*is_first=*/false, runs);
  if (runs.empty()) return;

  for (const auto& [id, run] : runs) {
    const auto name = [&, id = id](const std::string& unit, HiddenStage stage) {
      return HiddenUnitName(unit, id, stage);
    };
    // Every failure names the file it concerns.
    const auto rename = [&](const std::string& from, const std::string& to) {
      AtLocation(from, [&] { files.Rename(from, to); });
    };
    const auto remove_if = [&](bool present, const std::string& unit, HiddenStage stage) {
      if (!present) return;
      const std::string path = name(unit, stage);
      AtLocation(path, [&] { files.Remove(path); });
    };
    if (run.second_ready && !run.first_ready) {
      // ixsat.pas was placed: place elsat.pas too.
      rename(name(second, HiddenStage::Ready), second);
    } else if (run.first_ready) {
      // Never placed (with or without .el.ready): the earlier first unit
      // comes back from its backup if it is gone. Then .el.ready goes
      // before .ix.ready, so a kill between the steps leaves a state that
      // reads "never placed" again.
      if (run.first_backup && !NameExists(files, first)) {
        rename(name(first, HiddenStage::Backup), first);
      }
      remove_if(run.second_ready, second, HiddenStage::Ready);
      remove_if(true, first, HiddenStage::Ready);
    }
    // Whatever is left of the run is of no use now; none of it decides
    // anything, so the order no longer matters.
    remove_if(run.first_temporary, first, HiddenStage::Temporary);
    remove_if(run.second_temporary, second, HiddenStage::Temporary);
    if (run.first_backup && NameExists(files, name(first, HiddenStage::Backup))) {
      remove_if(true, first, HiddenStage::Backup);
    }
  }
  // Durability only: the names are right whether or not this succeeds.
  try {
    files.SyncDirectory(DirectoryOf(first));
    if (DirectoryOf(second) != DirectoryOf(first)) files.SyncDirectory(DirectoryOf(second));
  } catch (const Exception&) {
  }
}

bool NameExists(FileSystem& files, const std::string& path) {
  const std::string bare = BareName(path);
  for (const std::string& name : files.ListDirectory(DirectoryOf(path))) {
    if (name == bare) return true;
  }
  return false;
}

}  // namespace keldo
