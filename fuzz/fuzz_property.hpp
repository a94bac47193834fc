// Property checks for the fuzz targets.
//
// A broken property is a finding like a crash: the target prints what broke
// and for which input, then aborts, so that libFuzzer keeps the input as an
// artifact and scripts/fuzz.sh fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace keldo::fuzz {

// `text` with every byte outside printable ASCII as \xNN, for messages.
inline std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      out += buffer;
    }
  }
  return out;
}

[[noreturn]] inline void PropertyFailed(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "property failed: %.*s\n  %s\n", static_cast<int>(property.size()),
               property.data(), Escaped(detail).c_str());
  std::abort();
}

inline void Check(bool holds, std::string_view property, std::string_view detail) {
  if (!holds) PropertyFailed(property, detail);
}

}  // namespace keldo::fuzz
