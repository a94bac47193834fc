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

void Collect(FileSystem& files, const std::string& unit, bool is_first,
             std::map<std::uint64_t, DeadRun>& runs) {
  const std::string bare = BareName(unit);
  for (const std::string& name : files.ListDirectory(DirectoryOf(unit))) {
    const std::optional<HiddenName> hidden = ParseHiddenUnitName(name, bare);
    if (!hidden) continue;
    DeadRun& run = runs[hidden->run_id];
    switch (hidden->stage) {
      case HiddenStage::Temporary:
        (is_first ? run.first_temporary : run.second_temporary) = true;
        break;
      case HiddenStage::Ready:
        (is_first ? run.first_ready : run.second_ready) = true;
        break;
      case HiddenStage::Backup:
        // Only the first unit ever gets a backup.
        if (is_first) run.first_backup = true;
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
    if (run.first_ready && run.second_ready) {
      if (run.first_backup && !NameExists(files, first)) {
        files.Rename(name(first, HiddenStage::Backup), first);
      }
    } else if (run.second_ready) {
      files.Rename(name(second, HiddenStage::Ready), second);
    }
    // Whatever is left of the run is of no use now.
    const auto remove_if = [&](bool present, const std::string& unit, HiddenStage stage) {
      if (present) files.Remove(name(unit, stage));
    };
    remove_if(run.first_temporary, first, HiddenStage::Temporary);
    remove_if(run.first_ready, first, HiddenStage::Ready);
    remove_if(run.second_temporary, second, HiddenStage::Temporary);
    remove_if(run.second_ready && run.first_ready, second, HiddenStage::Ready);
    if (run.first_backup && (NameExists(files, name(first, HiddenStage::Backup)))) {
      files.Remove(name(first, HiddenStage::Backup));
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
