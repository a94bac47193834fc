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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keldo {

enum class ExponentLetters { kE, kEOrD };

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

// The scan runs once per element field, hundreds of thousands of times a
// run: it is compiled into its callers whole.
#if defined(__GNUC__)
#define KELDO_SCAN_INLINE inline __attribute__((always_inline))
#else
#define KELDO_SCAN_INLINE inline
#endif

namespace real_syntax_detail {

// The runs of spaces and of digits are measured eight bytes at a time: a
// stop mask holds 0x80 in every byte that ends the run, exactly, byte by
// byte (no carry crosses a byte), and its lowest such byte is where the run
// stops. This spares the scan a branch per byte.
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// 0x80 in each byte that is not a space.
constexpr std::uint64_t NotSpace(std::uint64_t v) noexcept {
  const std::uint64_t x = v ^ (kOnes * ' ');
  return (((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// 0x80 in each byte that is not a digit "0" to "9".
constexpr std::uint64_t NotDigit(std::uint64_t v) noexcept {
  const std::uint64_t low = v & ~kHighBits;
  const std::uint64_t at_least_0 = (low + kOnes * (0x80 - '0')) & kHighBits;
  const std::uint64_t beyond_9 = (low + kOnes * (0x80 - '9' - 1)) & kHighBits;
  return (v & kHighBits) | (~at_least_0 & kHighBits) | beyond_9;
}

constexpr bool IsSpace(char c) noexcept { return c == ' '; }
constexpr bool IsDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// The length of the run of bytes from `p` on, within [begin, end), that
// `Stops` (a mask as above) and `InRun` (the same, byte by byte) accept.
template <std::uint64_t (*Stops)(std::uint64_t), bool (*InRun)(char)>
KELDO_SCAN_INLINE std::size_t RunLength(const char* begin, const char* p, const char* end) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - begin >= 8) {
      const char* q = p;
      for (; end - q >= 8; q += 8) {
        std::uint64_t v;
        std::memcpy(&v, q, 8);
        if (const std::uint64_t stops = Stops(v); stops != 0) {
          return static_cast<std::size_t>(q - p) +
                 static_cast<std::size_t>(std::countr_zero(stops) / 8);
        }
      }
      const auto left = static_cast<unsigned>(end - q);
      if (left == 0) return static_cast<std::size_t>(q - p);
      // The text's last eight bytes, shifted so that `q` comes first; the
      // bytes past the end are marked as stops.
      std::uint64_t v;
      std::memcpy(&v, end - 8, 8);
      v >>= 8 * (8 - left);
      const std::uint64_t stops = Stops(v) | (kHighBits << (8 * left));
      return static_cast<std::size_t>(q - p) +
             static_cast<std::size_t>(std::countr_zero(stops) / 8);
    }
  }
  const char* q = p;
  while (q != end && InRun(*q)) ++q;
  return static_cast<std::size_t>(q - p);
}

}  // namespace real_syntax_detail

// One pass over `text`, as above. Defined here so that the per-field check
// of the coefficient reader compiles it inline.
KELDO_SCAN_INLINE RealSyntax ScanRealSyntax(std::string_view text, char decimal_mark,
                                 ExponentLetters letters = ExponentLetters::kE) noexcept {
  using real_syntax_detail::IsDigit;
  using real_syntax_detail::IsSpace;
  using real_syntax_detail::NotDigit;
  using real_syntax_detail::NotSpace;
  using real_syntax_detail::RunLength;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  RealSyntax syntax;
  // A sign is taken without a branch: fields with and without one
  // alternate at random.
  const auto take_sign = [&](bool& negative) {
    if (p == end) return;
    const char c = *p;
    negative = c == '-';
    p += static_cast<int>(c == '+') | static_cast<int>(negative);
  };

  p += RunLength<NotSpace, IsSpace>(begin, p, end);
  take_sign(syntax.negative);

  const std::size_t integer_length = RunLength<NotDigit, IsDigit>(begin, p, end);
  syntax.integer_digits = std::string_view(p, integer_length);
  p += integer_length;
  bool consumed = integer_length != 0;
  if (p != end && *p == decimal_mark) {
    consumed = true;
    ++p;
    const std::size_t fraction_length = RunLength<NotDigit, IsDigit>(begin, p, end);
    syntax.fraction_digits = std::string_view(p, fraction_length);
    p += fraction_length;
  }
  if (!consumed) return syntax;

  // Bitwise, not short-circuit: "E" and "D" alternate at random.
  if (p != end && (static_cast<int>((*p | 0x20) == 'e') |
                   static_cast<int>(*p == 'D' && letters == ExponentLetters::kEOrD))) {
    syntax.exponent_letter = static_cast<std::size_t>(p - begin);
    ++p;
    bool negative = false;
    take_sign(negative);
    int exponent = 0;
    const char* const digits_begin = p;
    while (p != end && IsDigit(*p) && exponent < kExponentDigitStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    syntax.exponent_digits = static_cast<int>(p - digits_begin);
    syntax.exponent = negative ? -exponent : exponent;
  }
  p += RunLength<NotSpace, IsSpace>(begin, p, end);
  syntax.accepted = p == end;
  return syntax;
}

}  // namespace keldo
