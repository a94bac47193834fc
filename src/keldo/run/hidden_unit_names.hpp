// The hidden names a run gives the files it keeps beside a unit while it
// replaces the pair, and how to read them back.
//
// For the unit "dir/ixsat.pas" and the run whose 64-bit id is 1f0c...e2:
//   dir/.ixsat.pas.1f0c...e2.tmp     being written
//   dir/.ixsat.pas.1f0c...e2.ready   complete, written through to the disk
//   dir/.ixsat.pas.1f0c...e2.bak     a second name (or copy) of the earlier unit
// and, for the second unit "dir/elsat.pas" only,
//   dir/.elsat.pas.1f0c...e2.<digest>.ready
//                                    complete, its run's first unit placed
//                                    or about to be, whose bytes have the
//                                    16-hex-digit UnitDigest <digest>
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

// The ready name of the second unit at `unit_path` that carries the
// digest of its run's first unit (the proof recovery checks before it
// completes the pair).
std::string ProvenReadyName(const std::string& unit_path, std::uint64_t run_id,
                            std::uint64_t first_digest);

struct HiddenName {
  std::uint64_t run_id;
  HiddenStage stage;
  std::optional<std::uint64_t> first_digest;  // of a ProvenReadyName
};

// A 64-bit digest (FNV-1a) of a unit's bytes, fed in pieces: enough to
// tell the first unit a run placed from one another run put there since.
class UnitDigest {
 public:
  void Add(std::string_view bytes) noexcept {
    for (const char byte : bytes) {
      value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
    }
  }
  std::uint64_t Value() const noexcept { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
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
