/*
 * Builds and parses the names of the files kept beside a unit, and makes the run id that goes into
 * them. ParseHiddenUnitName reads back the bare part of what HiddenUnitName builds; both rely on
 * Suffix and kIdDigits, but each spells out the dots and hex digits itself, so a change of format
 * must be made in both.
 */
#include "keldo/run/hidden_unit_names.hpp"

#include <chrono>
#include <random>

namespace keldo {

namespace {

constexpr std::size_t kIdDigits = 16;

std::string_view Suffix(HiddenStage stage) {
  switch (stage) {
    case HiddenStage::Temporary:
      return "tmp";
    case HiddenStage::Ready:
      return "ready";
    case HiddenStage::Backup:
      return "bak";
  }
  return "";
}

}  // namespace

// Keeps the slash, so DirectoryOf(path) + BareName(path) gives path again.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BareName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HiddenUnitName(const std::string& unit_path, std::uint64_t run_id, HiddenStage stage) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = DirectoryOf(unit_path);
  name += '.';
  name += BareName(unit_path);
  name += '.';
  for (std::size_t i = 0; i < kIdDigits; ++i) {
    // Highest digit first: i = 0 shifts by 60 bits, i = 15 by none, and leading zeros are kept.
    name += kHex[(run_id >> (4 * (kIdDigits - 1 - i))) & 0xF];
  }
  name += '.';
  name += Suffix(stage);
  return name;
}

// The 4 stands for three dots and at least one suffix character: for "ixsat.pas" the shortest name
// let through has 9 + 16 + 4 = 29 characters. The length is tested first, so the indexing after it
// stays in range.
std::optional<HiddenName> ParseHiddenUnitName(std::string_view name, std::string_view unit_name) {
  // "." unit_name "." 16 hex "." suffix
  if (name.size() < unit_name.size() + kIdDigits + 4 || name[0] != '.' ||
      name.substr(1, unit_name.size()) != unit_name || name[unit_name.size() + 1] != '.') {
    return std::nullopt;
  }
  std::string_view rest = name.substr(unit_name.size() + 2);
  std::uint64_t run_id = 0;
  for (std::size_t i = 0; i < kIdDigits; ++i) {
    const char c = rest[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    run_id = (run_id << 4) | static_cast<std::uint64_t>(digit);
  }
  if (rest[kIdDigits] != '.') return std::nullopt;
  const std::string_view suffix = rest.substr(kIdDigits + 1);
  for (const HiddenStage stage :
       {HiddenStage::Temporary, HiddenStage::Ready, HiddenStage::Backup}) {
    if (suffix == Suffix(stage)) return HiddenName{run_id, stage};
  }
  return std::nullopt;
}

std::uint64_t NewRunId() {
  std::uint64_t id =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    // Two draws supply the high and the low 32 bits; a throw from either leaves id at the clock
    // value.
    id ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source: the clock alone still differs between runs, and
    // creation is exclusive, so a clash fails safely.
  }
  return id;
}

}  // namespace keldo
