// Fuzz target: ParseInteger and FormatInteger.
//
// Properties: ParseInteger agrees with a literal, independent reading of the
// integer rules (accepts the same texts, yields the same values); a rejected
// text fails with EConvertError quoting the whole text; FormatInteger of any
// value parses back to that value and reads like std::to_string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_property.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/integer_text.hpp"

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; the digit loop in
// ReferenceParseInteger rejects the text on that -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The rules as written, one step after the other, with 64-bit arithmetic.
std::optional<std::int32_t> ReferenceParseInteger(std::string_view text) {
  // The text ends at its first NUL, so "12\0zz" reads as 12.
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool hex = false;
  bool negative = false;
  // A hex prefix and a sign exclude each other: in "-$1" the '$' reaches the digit loop as a
  // decimal digit and is rejected, as is the '-' in "$-1".
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  } else if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    i += 1;
  }
  // Rejects a text with no digits left, such as "", "  ", "-" or "0x".
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit =
        hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    // Checking after every digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit arithmetic can't overflow however long the text is.
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  // Hex covers all 32 bits and wraps into the negatives: "$FFFFFFFF" gives -1.
  if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (negative) value = -value;
  // The range is tested after the sign is applied, so "-2147483648" passes while "2147483648"
  // fails.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Turns only EConvertError into nullopt; any other exception escapes. The expected message quotes
// the full text, including what follows a NUL.
std::optional<std::int32_t> Parse(std::string_view text) {
  try {
    return keldo::ParseInteger(text);
  } catch (const keldo::EConvertError& failure) {
    const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
    keldo::fuzz::Check(failure.Message() == expected, "a rejected integer text is quoted whole",
                       text);
    return std::nullopt;
  }
}

void CheckFormatted(std::int32_t value) {
  const std::string text = keldo::FormatInteger(value);
  keldo::fuzz::Check(text == std::to_string(value), "FormatInteger reads like std::to_string",
                     text);
  const std::optional<std::int32_t> back = Parse(text);
  keldo::fuzz::Check(back.has_value() && *back == value, "ParseInteger(FormatInteger(v)) == v",
                     text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::optional<std::int32_t> expected = ReferenceParseInteger(text);
  const std::optional<std::int32_t> actual = Parse(text);
  // A mismatch aborts here, so below, expected holds a value whenever actual does.
  keldo::fuzz::Check(
      expected.has_value() == actual.has_value(),
      expected ? "a valid integer text is accepted" : "an invalid integer text is rejected", text);
  if (actual) {
    keldo::fuzz::Check(*actual == *expected, "ParseInteger yields the value", text);
    CheckFormatted(*actual);
  }

  // Reusing the first four bytes as raw bits reaches any 32-bit value, even when the text itself
  // was rejected.
  if (size >= 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    CheckFormatted(static_cast<std::int32_t>(bits));
  }
  return 0;
}
