// RealSyntax and ScanRealSyntax: the syntax of a real-number text, read once
// and shared by ParseReal and the element fields' quick check.
//
// The grammar, over the whole text (a NUL is a byte like any other here;
// ParseReal cuts its text at the first NUL before it scans):
//
//   spaces  [sign]  digits  [mark digits]  [letter [sign] exponent]  spaces
//
// - spaces: any number of spaces (code 32 only), before and after;
// - sign: "+" or "-";
// - digits: "0" to "9", any number; the integer digits and, after the
//   decimal mark, the fraction digits. At least one digit or the mark must
//   stand before the exponent: "." is accepted (no digit at all), "E5" not;
// - letter: "E" or "e"; with ExponentLetters::kEOrD also "D", the letter an
//   element field may carry in place of "E";
// - exponent: decimal digits read into X (X := 10 * X + digit) up to and
//   including the digit that brings X to 500 or more; none at all is
//   allowed (X = 0). A digit left over after that stop rejects the text,
//   since only spaces may follow: "1E4999" has X = 4999, "1E5000" fails.
//
// The result is a plain description, no value: which digits, how many
// fraction digits, the signed exponent. A text the grammar rejects gives
// `accepted` false and nothing else is meaningful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keldo {

enum class ExponentLetters { kE, kEOrD };

// The letter an element field may carry in place of "E", and the one
// change the checks make to it: "D" read as "E".
inline constexpr char kFieldLetter = 'D';
constexpr char LetterMadeE(char c) noexcept { return c == kFieldLetter ? 'E' : c; }

// The exponent letters: "E" and "e", and with ExponentLetters::kEOrD also
// kFieldLetter. Every scan, class table and lane is made from this list.
inline constexpr char kExponentLetterBytes[] = {'E', 'e', kFieldLetter};
constexpr std::size_t ExponentLetterCount(ExponentLetters letters) noexcept {
  return letters == ExponentLetters::kEOrD ? 3 : 2;
}
constexpr bool IsExponentLetter(char c, ExponentLetters letters) noexcept {
  for (std::size_t i = 0; i < ExponentLetterCount(letters); ++i) {
    if (c == kExponentLetterBytes[i]) return true;
  }
  return false;
}

struct RealSyntax {
  bool accepted = false;
  bool negative = false;
  // Views into the scanned text.
  std::string_view integer_digits;
  std::string_view fraction_digits;
  // Offset of the exponent letter in the text, or npos when there is none.
  std::size_t exponent_letter = std::string_view::npos;
  // How many exponent digits were read, and their value with its sign.
  int exponent_digits = 0;
  int exponent = 0;
};

// 500: exponent digits are read up to the one that brings X to this or more.
inline constexpr int kExponentDigitStop = 500;

// For the small steps of the checks that run once per field: compiled
// into their callers whole.
#if defined(__GNUC__)
#define KELDO_SCAN_INLINE inline __attribute__((always_inline))
#else
#define KELDO_SCAN_INLINE inline
#endif

namespace real_syntax_detail {

constexpr bool IsSpace(char c) noexcept { return c == ' '; }
constexpr bool IsDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// The classes a byte can be of, each its own bit, so that a text's bytes
// and their classes can be compared as a whole (element_field_check.hpp).
inline constexpr std::uint8_t kDigitClass = 1;
inline constexpr std::uint8_t kSpaceClass = 2;
inline constexpr std::uint8_t kSignClass = 4;
inline constexpr std::uint8_t kMarkClass = 8;
inline constexpr std::uint8_t kLetterClass = 16;

constexpr std::uint8_t ClassCode(char c, char decimal_mark, ExponentLetters letters) noexcept {
  const bool letter = IsExponentLetter(c, letters);
  return static_cast<std::uint8_t>((IsDigit(c) ? kDigitClass : 0) | (IsSpace(c) ? kSpaceClass : 0) |
                                   (c == '+' || c == '-' ? kSignClass : 0) |
                                   (c == decimal_mark ? kMarkClass : 0) |
                                   (letter ? kLetterClass : 0));
}

}  // namespace real_syntax_detail

// One pass over `text`, as above.
RealSyntax ScanRealSyntax(std::string_view text, char decimal_mark,
                          ExponentLetters letters = ExponentLetters::kE) noexcept;

}  // namespace keldo
