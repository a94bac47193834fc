/*
 * Builds the hidden file names of a run and takes them apart again; nothing here touches the disk.
 * Both builders start from the same prefix, directory through run id, and add a suffix, with the
 * digest before it in the proven form. The parser expects that same layout but on a bare name
 * without directory, so a change to the dots, the digit count or a suffix must suit both sides.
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

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays on, so a bare name can be appended directly.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BareName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Writes the highest four bits first and keeps leading zeros, so the width is fixed: 0x1f becomes
// "000000000000001f".
void AppendHex(std::string& name, std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kIdDigits; ++i) {
    name += kHex[(value >> (4 * (kIdDigits - 1 - i))) & 0xF];
  }
}

// Reads 16 lower-case hex digits at the start of `text`.
std::optional<std::uint64_t> ReadHex(std::string_view text) {
  // Text after the 16 digits is ignored here; the caller checks what follows.
  if (text.size() < kIdDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kIdDigits; ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      // Upper-case digits are refused too, since AppendHex never writes them.
      return std::nullopt;
    }
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::string NameUpToId(const std::string& unit_path, std::uint64_t run_id) {
  std::string name = DirectoryOf(unit_path);
  name += '.';
  name += BareName(unit_path);
  name += '.';
  AppendHex(name, run_id);
  name += '.';
  return name;
}

}  // namespace

std::string HiddenUnitName(const std::string& unit_path, std::uint64_t run_id, HiddenStage stage) {
  std::string name = NameUpToId(unit_path, run_id);
  name += Suffix(stage);
  return name;
}

std::string ProvenReadyName(const std::string& unit_path, std::uint64_t run_id,
                            std::uint64_t first_digest) {
  std::string name = NameUpToId(unit_path, run_id);
  AppendHex(name, first_digest);
  name += '.';
  name += Suffix(HiddenStage::Ready);
  return name;
}

// The 4 in the length test is three dots and at least one suffix character, which keeps
// rest[kIdDigits] below in range.
std::optional<HiddenName> ParseHiddenUnitName(std::string_view name, std::string_view unit_name) {
  // "." unit_name "." 16 hex "." suffix
  if (name.size() < unit_name.size() + kIdDigits + 4 || name[0] != '.' ||
      name.substr(1, unit_name.size()) != unit_name || name[unit_name.size() + 1] != '.') {
    return std::nullopt;
  }
  std::string_view rest = name.substr(unit_name.size() + 2);
  const std::optional<std::uint64_t> run_id = ReadHex(rest);
  if (!run_id || rest[kIdDigits] != '.') return std::nullopt;
  std::string_view suffix = rest.substr(kIdDigits + 1);
  std::optional<std::uint64_t> first_digest;
  // Plain suffixes have at most 5 characters, so only the digest form, such as
  // "0123456789abcdef.ready", gets in here.
  if (suffix.size() > kIdDigits && suffix[kIdDigits] == '.') {
    first_digest = ReadHex(suffix);
    // A digest goes with the ready stage alone; with "tmp" or "bak" the name is rejected.
    if (!first_digest || suffix.substr(kIdDigits + 1) != Suffix(HiddenStage::Ready)) {
      return std::nullopt;
    }
    return HiddenName{*run_id, HiddenStage::Ready, first_digest};
  }
  for (const HiddenStage stage :
       {HiddenStage::Temporary, HiddenStage::Ready, HiddenStage::Backup}) {
    if (suffix == Suffix(stage)) return HiddenName{*run_id, stage, std::nullopt};
  }
  return std::nullopt;
}

std::uint64_t NewRunId() {
  std::uint64_t id =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    // Two draws fill the high and low halves. The id changes only once both have succeeded, so a
    // throw leaves the clock value intact.
    id ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source: the clock alone still differs between runs, and
    // creation is exclusive, so a clash fails safely.
  }
  return id;
}

}  // namespace keldo
