#include "keldo/number/real_syntax.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keldo/number/byte_vector.hpp"

namespace keldo {

namespace real_syntax_detail {

// The runs of spaces and of digits are measured on whole words, not byte
// by byte. A stop mask holds 0x80 in every byte of an eight-byte word that
// is not in the run's class, exactly, byte by byte (no carry crosses a
// byte).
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

// The 0x80 bits of a stop mask gathered into one bit per byte, byte i to
// bit i.
constexpr std::uint64_t Gather(std::uint64_t stops) noexcept {
  return (stops * 0x0002040810204081u) >> 56;
}

// 0x80 in each byte that is not `c`.
constexpr std::uint64_t NotByte(std::uint64_t v, char c) noexcept {
  const std::uint64_t x = v ^ (kOnes * static_cast<unsigned char>(c));
  return (((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

#if defined(__SSE2__)
// Sixteen bytes at a time where the target's lanes are vectors; on the
// lane operations the vector check is written on.
using SixteenBytes = byte_vector::NativeBytes;

// The classes of sixteen bytes, each as a byte mask: 0xFF where the byte is
// of the class.
struct SixteenClasses {
  SixteenBytes space;
  SixteenBytes digit;
  SixteenBytes minus;
  SixteenBytes sign;
  SixteenBytes mark;
  SixteenBytes letter;
};

KELDO_SCAN_INLINE SixteenClasses ClassifySixteen(const char* bytes, char decimal_mark,
                                                 ExponentLetters letters) noexcept {
  using Bytes = SixteenBytes;
  const Bytes v = Bytes::Load(bytes);
  const auto all = [](char c) { return Bytes::Splat(static_cast<std::uint8_t>(c)); };
  const auto is = [&](char c) { return Bytes::Equal(v, all(c)); };
  const Bytes minus = is('-');
  Bytes letter = is(kExponentLetterBytes[0]);
  for (std::size_t i = 1; i < ExponentLetterCount(letters); ++i) {
    letter = Bytes::Or(letter, is(kExponentLetterBytes[i]));
  }
  return {is(' '),
          Bytes::InRange(v, all('0'), all('9')),
          minus,
          Bytes::Or(is('+'), minus),
          is(decimal_mark),
          letter};
}

#endif

// Texts of 8 to 63 bytes (every element field): every class of every byte
// is taken first, as bit masks over the text (bit i: byte i), so that each
// run is one count of trailing zeros and each test one bit, and the scan
// never waits for a load of the byte it has reached. Bit `size` is always
// there to stop a run at the end of the text.
class MaskedRuns {
 public:
  static constexpr std::size_t kMinBytes = 8;
  static constexpr std::size_t kMaxBytes = 63;

  KELDO_SCAN_INLINE MaskedRuns(const char* begin, std::size_t size, char decimal_mark,
                               ExponentLetters letters) noexcept {
#if defined(__SSE2__)
    if (size >= 16) {
      // Sixteen bytes at a time; the last sixteen of the text for the rest.
      std::size_t i = 0;
      for (; size - i >= 16; i += 16) AddSixteen(begin + i, i, 0, decimal_mark, letters);
      if (i != size) AddSixteen(begin + size - 16, i, 16 - (size - i), decimal_mark, letters);
      Close(size);
      return;
    }
#endif
    for (std::size_t i = 0; i < size; i += 8) {
      std::uint64_t v;
      if (size - i >= 8) {
        std::memcpy(&v, begin + i, 8);
      } else {
        // The text's last eight bytes, shifted so that byte i comes first;
        // the zero bytes shifted in are of no class but NUL's.
        std::memcpy(&v, begin + size - 8, 8);
        v >>= 8 * (8 - (size - i));
      }
      const auto is = [&](char c) { return Gather(NotByte(v, c) ^ kHighBits) << i; };
      not_space_ |= Gather(NotSpace(v)) << i;
      not_digit_ |= Gather(NotDigit(v)) << i;
      minus_ |= is('-');
      sign_ |= is('+') | is('-');
      mark_ |= is(decimal_mark);
      for (std::size_t l = 0; l < ExponentLetterCount(letters); ++l) {
        letter_ |= is(kExponentLetterBytes[l]);
      }
    }
    Close(size);
  }

  KELDO_SCAN_INLINE std::size_t Spaces(std::size_t at) const noexcept {
    return Run(not_space_, at);
  }
  KELDO_SCAN_INLINE std::size_t Digits(std::size_t at) const noexcept {
    return Run(not_digit_, at);
  }
  KELDO_SCAN_INLINE bool Minus(std::size_t at) const noexcept { return Bit(minus_, at); }
  KELDO_SCAN_INLINE bool Sign(std::size_t at) const noexcept { return Bit(sign_, at); }
  KELDO_SCAN_INLINE bool Mark(std::size_t at) const noexcept { return Bit(mark_, at); }
  KELDO_SCAN_INLINE bool Letter(std::size_t at) const noexcept { return Bit(letter_, at); }

 private:
  // `at` lies within the text or just past it: at most 63.
  static KELDO_SCAN_INLINE std::size_t Run(std::uint64_t stops, std::size_t at) noexcept {
    return static_cast<std::size_t>(std::countr_zero(stops >> at));
  }
  static KELDO_SCAN_INLINE bool Bit(std::uint64_t mask, std::size_t at) noexcept {
    return ((mask >> at) & 1) != 0;
  }

#if defined(__SSE2__)
  // The classes of the sixteen bytes at `bytes`, of which the first `skip`
  // are already counted, as bits from `at` on.
  KELDO_SCAN_INLINE void AddSixteen(const char* bytes, std::size_t at, std::size_t skip,
                                    char decimal_mark, ExponentLetters letters) noexcept {
    const SixteenClasses classes = ClassifySixteen(bytes, decimal_mark, letters);
    const auto bits = [&](const SixteenBytes& in_class) {
      return (std::uint64_t{SixteenBytes::TopBits(in_class)} >> skip) << at;
    };
    not_space_ |= bits(classes.space) ^ (std::uint64_t{0xFFFF} >> skip << at);
    not_digit_ |= bits(classes.digit) ^ (std::uint64_t{0xFFFF} >> skip << at);
    minus_ |= bits(classes.minus);
    sign_ |= bits(classes.sign);
    mark_ |= bits(classes.mark);
    letter_ |= bits(classes.letter);
  }
#endif

  // Bytes past the end stop every run and are of no class.
  KELDO_SCAN_INLINE void Close(std::size_t size) noexcept {
    const std::uint64_t within = ~(~std::uint64_t{0} << size);
    not_space_ |= ~within;
    not_digit_ |= ~within;
    minus_ &= within;
    sign_ &= within;
    mark_ &= within;
    letter_ &= within;
  }

  std::uint64_t not_space_ = 0;
  std::uint64_t not_digit_ = 0;
  std::uint64_t minus_ = 0;
  std::uint64_t sign_ = 0;
  std::uint64_t mark_ = 0;
  std::uint64_t letter_ = 0;
};

// Any other text: runs eight bytes at a time where there are eight, byte
// by byte for the rest; single bytes as they are.
class WordRuns {
 public:
  WordRuns(const char* begin, std::size_t size, char decimal_mark, ExponentLetters letters) noexcept
      : begin_(begin), end_(begin + size), size_(size), mark_(decimal_mark), letters_(letters) {}
  std::size_t Spaces(std::size_t at) const noexcept { return Run<NotSpace, IsSpace>(at); }
  std::size_t Digits(std::size_t at) const noexcept { return Run<NotDigit, IsDigit>(at); }
  bool Minus(std::size_t at) const noexcept { return at < size_ && begin_[at] == '-'; }
  bool Sign(std::size_t at) const noexcept {
    return at < size_ && (begin_[at] == '+' || begin_[at] == '-');
  }
  bool Mark(std::size_t at) const noexcept { return at < size_ && begin_[at] == mark_; }
  bool Letter(std::size_t at) const noexcept {
    return at < size_ && IsExponentLetter(begin_[at], letters_);
  }

 private:
  template <std::uint64_t (*Stops)(std::uint64_t), bool (*InRun)(char)>
  std::size_t Run(std::size_t at) const noexcept {
    const char* q = begin_ + at;
    if constexpr (std::endian::native == std::endian::little) {
      for (; end_ - q >= 8; q += 8) {
        std::uint64_t v;
        std::memcpy(&v, q, 8);
        if (const std::uint64_t stops = Stops(v); stops != 0) {
          return static_cast<std::size_t>(q - begin_) - at +
                 static_cast<std::size_t>(std::countr_zero(stops) / 8);
        }
      }
    }
    while (q != end_ && InRun(*q)) ++q;
    return static_cast<std::size_t>(q - begin_) - at;
  }

  const char* begin_;
  const char* end_;
  std::size_t size_;
  char mark_;
  ExponentLetters letters_;
};

// The grammar itself, written once, over either way of reading the bytes.
template <typename Runs>
KELDO_SCAN_INLINE RealSyntax Scan(const char* begin, std::size_t size, const Runs& runs) noexcept {
  RealSyntax syntax;
  std::size_t p = runs.Spaces(0);
  // A sign is taken without a branch: fields with and without one
  // alternate at random.
  syntax.negative = runs.Minus(p);
  p += static_cast<std::size_t>(runs.Sign(p));

  const std::size_t integer_length = runs.Digits(p);
  syntax.integer_digits = std::string_view(begin + p, integer_length);
  p += integer_length;
  const bool mark = runs.Mark(p);
  p += static_cast<std::size_t>(mark);
  const std::size_t fraction_length = mark ? runs.Digits(p) : 0;
  syntax.fraction_digits = std::string_view(begin + p, fraction_length);
  p += fraction_length;
  if (integer_length == 0 && !mark) return syntax;

  if (runs.Letter(p)) {
    syntax.exponent_letter = p;
    ++p;
    const bool negative = runs.Minus(p);
    p += static_cast<std::size_t>(runs.Sign(p));
    const std::size_t digits = runs.Digits(p);
    const auto digit = [&](std::size_t k) { return begin[p + k] - '0'; };
    int exponent = 0;
    std::size_t read = 0;
    if (digits <= 3) {
      // At most three digits: the stop at 500 can leave none over.
      if (digits >= 1) exponent = digit(0);
      if (digits >= 2) exponent = exponent * 10 + digit(1);
      if (digits == 3) exponent = exponent * 10 + digit(2);
      read = digits;
    } else {
      while (read != digits && exponent < kExponentDigitStop)
        exponent = exponent * 10 + digit(read++);
    }
    p += read;
    syntax.exponent_digits = static_cast<int>(read);
    syntax.exponent = negative ? -exponent : exponent;
  }
  p += runs.Spaces(p);
  syntax.accepted = p == size;
  return syntax;
}

}  // namespace real_syntax_detail

RealSyntax ScanRealSyntax(std::string_view text, char decimal_mark,
                          ExponentLetters letters) noexcept {
  using real_syntax_detail::MaskedRuns;
  const char* const begin = text.data();
  const std::size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= MaskedRuns::kMinBytes && size <= MaskedRuns::kMaxBytes) {
      return real_syntax_detail::Scan(begin, size, MaskedRuns(begin, size, decimal_mark, letters));
    }
  }
  return real_syntax_detail::Scan(begin, size,
                                  real_syntax_detail::WordRuns(begin, size, decimal_mark, letters));
}

}  // namespace keldo
