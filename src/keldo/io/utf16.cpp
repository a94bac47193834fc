#include "keldo/io/utf16.hpp"

#include <cstddef>
#include <cstdint>

namespace keldo {

namespace {

constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t unit) { return unit >= kFirstSurrogate && unit < kFirstLowSurrogate; }
bool IsLowSurrogate(char32_t unit) { return unit >= kFirstLowSurrogate && unit <= kLastSurrogate; }

// The code point of the sequence at `at` of `text` and its length in
// bytes; length 0 when no valid sequence stands there.
struct Decoded {
  char32_t point = 0;
  std::size_t length = 0;
};

Decoded DecodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1FU, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0FU, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07U, least = 0x10000;
  } else {
    return {};  // a continuation byte, C0, C1 or F5 to FF
  }
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0U) != 0x80U) return {};
    point = (point << 6) | (next & 0x3FU);
  }
  if (point < least || point > kLastCodePoint) return {};  // overlong, or beyond Unicode
  return {point, length};
}

void Append(std::string& text, char32_t point) {
  const auto byte = [&](char32_t value) { text.push_back(static_cast<char>(value)); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

}  // namespace

std::optional<std::wstring> Widen(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded decoded = DecodeAt(utf8, at);
    if (decoded.length == 0) return std::nullopt;
    at += decoded.length;
    const char32_t point = decoded.point;
    if (IsHighSurrogate(point) && at < utf8.size()) {
      // A high surrogate followed by a low one is a pair: 4 bytes only.
      const Decoded next = DecodeAt(utf8, at);
      if (next.length != 0 && IsLowSurrogate(next.point)) return std::nullopt;
    }
    if (point < 0x10000) {
      wide.push_back(static_cast<wchar_t>(point));
    } else {
      wide.push_back(static_cast<wchar_t>(kFirstSurrogate + ((point - 0x10000) >> 10)));
      wide.push_back(static_cast<wchar_t>(kFirstLowSurrogate + ((point - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  std::string text;
  text.reserve(utf16.size());
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    // One UTF-16 unit a wchar_t (wider values, which no Windows text
    // holds, are cut to their 16 bits).
    const char32_t unit = static_cast<char16_t>(utf16[at]);
    if (IsHighSurrogate(unit) && at + 1 < utf16.size() &&
        IsLowSurrogate(static_cast<char16_t>(utf16[at + 1]))) {
      const char32_t low = static_cast<char16_t>(utf16[++at]);
      Append(text, 0x10000 + ((unit - kFirstSurrogate) << 10) + (low - kFirstLowSurrogate));
    } else {
      Append(text, unit);
    }
  }
  return text;
}

}  // namespace keldo
