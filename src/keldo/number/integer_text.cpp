/*
 * Converts 32-bit integers to decimal text with std::to_chars and back with a hand-written scan.
 * ParseInteger cuts the text at its first NUL, skips spaces, settles base and sign from the
 * prefix, then accumulates the digits in 64 bits, so that a value just past its limit is seen
 * before it is narrowed. Failures go through FailInteger with the uncut text.
 */
#include "keldo/number/integer_text.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "keldo/number/conversion_failure.hpp"

namespace keldo {
namespace {

[[noreturn]] void FailInteger(std::string_view text) {
  ThrowConversionFailure(text, "integer value");
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string FormatInteger(std::int32_t value) {
  // Sign and up to ten digits.
  char buffer[11];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Eleven characters hold even "-2147483648", so to_chars cannot run out of room; it writes no
  // NUL, so result.ptr marks the end.
  return std::string(buffer, result.ptr);
}

std::int32_t ParseInteger(std::string_view text) {
  const std::string_view whole = text;
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    text = text.substr(0, nul);
  }
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::string_view rest = text.substr(pos);

  bool hexadecimal = false;
  bool negative = false;
  std::size_t digits_at = 0;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    hexadecimal = true;
    digits_at = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hexadecimal = true;
    digits_at = 2;
  } else if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    digits_at = 1;
  }
  const std::string_view digits = rest.substr(digits_at);
  // A lone "$", "0x" or "-" ends here, as does blank text.
  if (digits.empty()) FailInteger(whole);

  // Leading zeros are allowed, so the digit count is unbounded; the value is
  // checked against its limit after every digit instead.
  std::uint64_t value = 0;
  if (hexadecimal) {
    for (const char c : digits) {
      const int d = HexDigitValue(c);
      if (d < 0) FailInteger(whole);
      value = value * 16 + static_cast<std::uint64_t>(d);
      // With the value held to 32 bits here, the next value * 16 + d stays below 2^36 and cannot
      // wrap.
      if (value > 0xFFFFFFFFu) FailInteger(whole);
    }
    // The 32 bits read as two's complement.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  // 2147483648 = 2^31: the magnitude of the most negative integer.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (const char c : digits) {
    if (c < '0' || c > '9') FailInteger(whole);
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) FailInteger(whole);
  }
  // Negation is done in 64 bits because the magnitude 2147483648 does not fit an int32_t, although
  // -2147483648 does.
  const auto magnitude = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace keldo
