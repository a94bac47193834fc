#include "keldo/run/unit_pair_recovery.hpp"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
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
  std::string second_ready_path;              // its name, with or without a proof
  std::optional<std::uint64_t> first_digest;  // the proof in that name
};

// Whether the hidden name `path` is a file a run of this user made: a
// regular file (never a link), owned by this user, with no other name --
// or, for the backup, with any number of other names (the earlier first
// unit may have hard links of its own, and after the commit it has lost
// the unit's name). Anything else with a hidden name was put there by
// someone else: recovery neither moves nor removes it, and it never
// becomes a unit.
bool MadeByThisUser(FileSystem& files, const std::string& path, HiddenStage stage) {
  const NameStatus name = AtLocation(path, [&] { return files.StatName(path); });
  if (!name.exists || !name.regular || !name.owned) return false;
  return name.links == 1 || stage == HiddenStage::Backup;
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
    if (!MadeByThisUser(files, directory + name, hidden->stage)) continue;
    DeadRun& run = runs[hidden->run_id];
    switch (hidden->stage) {
      case HiddenStage::Temporary:
        (is_first ? run.first_temporary : run.second_temporary) = true;
        break;
      case HiddenStage::Ready:
        if (is_first) {
          run.first_ready = true;
        } else {
          run.second_ready = true;
          run.second_ready_path = directory + name;
          run.first_digest = hidden->first_digest;
        }
        break;
      case HiddenStage::Backup:
        run.first_backup = true;
        break;
    }
  }
}

// The UnitDigest of the bytes of the unit `path`, opened as a unit.
std::uint64_t DigestOfUnit(FileSystem& files, const std::string& path) {
  const std::unique_ptr<InputFile> file = files.OpenUnitForReading(path);
  UnitDigest digest;
  std::vector<char> block(kFileBlockBytes);
  while (const std::size_t got = file->Read(std::span<char>(block))) {
    digest.Add(std::string_view(block.data(), got));
  }
  file->Close();
  return digest.Value();
}

// Whether the first unit `first` is the one the dead run placed: a regular
// file whose bytes have the digest its second unit's ready name carries.
// A name without that proof (made by an earlier version) counts as placed.
bool PlacedByTheDeadRun(FileSystem& files, const std::string& first, const DeadRun& run) {
  if (!run.first_digest) return true;
  const NameStatus unit = AtLocation(first, [&] { return files.StatName(first); });
  if (!unit.exists || !unit.regular) return false;
  return AtLocation(first, [&] { return DigestOfUnit(files, first); }) == *run.first_digest;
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
    // A path by its own parameter: clang 14 refuses a lambda that names
    // the structured binding `run` of the loop.
    const auto remove_path = [&](const std::string& path) {
      AtLocation(path, [&] { files.Remove(path); });
    };
    const auto remove_if = [&](bool present, const std::string& unit, HiddenStage stage) {
      if (present) remove_path(name(unit, stage));
    };
    if (run.second_ready && !run.first_ready) {
      // ixsat.pas was placed: place elsat.pas too -- unless ixsat.pas is no
      // longer the one placed (another user's run replaced the pair
      // since), when the dead run's second unit is only a leftover.
      if (PlacedByTheDeadRun(files, first, run)) {
        rename(run.second_ready_path, second);
      } else {
        remove_path(run.second_ready_path);
      }
    } else if (run.first_ready) {
      // Never placed (with or without .el.ready): the earlier first unit
      // comes back from its backup if it is gone. Then .el.ready goes
      // before .ix.ready, so a kill between the steps leaves a state that
      // reads "never placed" again.
      if (run.first_backup && !NameExists(files, first)) {
        rename(name(first, HiddenStage::Backup), first);
      }
      if (run.second_ready) remove_path(run.second_ready_path);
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
