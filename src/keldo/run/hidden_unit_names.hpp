// The hidden names a run gives the files it keeps beside a unit while it
// replaces the pair, and how to read them back.
//
// For the unit "dir/ixsat.pas" and the run whose 64-bit id is 1f0c...e2:
//   dir/.ixsat.pas.1f0c...e2.tmp     being written
//   dir/.ixsat.pas.1f0c...e2.ready   complete, written through to the disk
//   dir/.ixsat.pas.1f0c...e2.bak     a second name (or copy) of the earlier unit
// The id has exactly 16 lower-case hex digits, so no name a user would
// choose is ever taken for one of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldo {

enum class HiddenStage { Temporary, Ready, Backup };

// The hidden name of `stage` for the unit at `unit_path`, in its directory.
std::string HiddenUnitName(const std::string& unit_path, std::uint64_t run_id, HiddenStage stage);

struct HiddenName {
  std::uint64_t run_id;
  HiddenStage stage;
};

// Reads `name` (a bare name in the unit's directory) as a hidden name of
// the unit whose bare name is `unit_name`; nullopt for any other name.
std::optional<HiddenName> ParseHiddenUnitName(std::string_view name, std::string_view unit_name);

// "dir/" for "dir/ixsat.pas", "" for "ixsat.pas".
std::string DirectoryOf(const std::string& path);
// "ixsat.pas" for "dir/ixsat.pas".
std::string BareName(const std::string& path);

// A fresh run id: 64 random bits.
std::uint64_t NewRunId();

}  // namespace keldo
