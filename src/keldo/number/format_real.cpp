#include "keldo/number/format_real.hpp"

#include <bit>
#include <cstdint>
#include <string>

#include "keldo/number/decimal_mark.hpp"
#include "keldo/number/extended_real.hpp"
#include "keldo/number/scale_by_power_of_ten.hpp"

namespace keldo {
namespace {

// 10^17 and 10^18: the bounds of an 18-digit integer.
constexpr std::uint64_t kTenPow17 = 100000000000000000u;
constexpr std::uint64_t kTenPow18 = 1000000000000000000u;
// 10^14 and 10^15: the bounds of a 15-digit integer.
constexpr std::uint64_t kTenPow14 = 100000000000000u;
constexpr std::uint64_t kTenPow15 = 1000000000000000u;

// 19728 / 65536 = 0.30102539..., just below log10(2) = 0.30102999...; with
// it, b * 19728 / 65536 + 1 estimates the decimal digits before the point of
// a value with binary exponent b to within one for every finite extended.
constexpr std::int32_t kLog10Of2Times65536 = 19728;

// S / 10 rounded to the extended real (64 significant bits, ties to even)
// and that rounded to the nearest integer (ties to even), for an integer S
// in [10^18, 2^64): the two roundings of Divide and RoundToInteger, done on
// integers. S / 10 = q + r / 10 with q below 2^61, so the 64 bits keep the
// k = 64 - bitlength(q) >= 3 leading bits of the fraction r / 10.
// Example: S = 10^18 + 5 gives q = 10^17, k = 7, fraction bits
// floor(5 * 2^7 / 10) = 64 exactly (the half): 10^17 + 1/2 is exact in 64
// bits, and the tie goes to the even 10^17.
std::uint64_t DivideByTenAndRound(std::uint64_t s) {
  const std::uint64_t q = s / 10;
  const std::uint64_t r = s % 10;
  const int k = std::countl_zero(q);
  const std::uint64_t scaled = r << k;  // r * 2^k, at most 9 * 2^7
  std::uint64_t m = (q << k) | (scaled / 10);
  const std::uint64_t rest = scaled % 10;  // the bits beyond, as rest / 10
  if (rest > 5 || (rest == 5 && (m & 1) != 0)) {
    if (m == ~std::uint64_t{0}) return std::uint64_t{1} << (64 - k);
    ++m;
  }
  std::uint64_t integer = m >> k;
  const std::uint64_t fraction = m & ((std::uint64_t{1} << k) - 1);
  const std::uint64_t half = std::uint64_t{1} << (k - 1);
  if (fraction > half || (fraction == half && (integer & 1) != 0)) ++integer;
  return integer;
}

// The 18 digits D of |x| and the decimal exponent E with |x| about 0.D * 10^E.
struct EighteenDigits {
  std::uint64_t digits;  // in [10^17, 10^18)
  std::int32_t exponent;
};

EighteenDigits ToEighteenDigits(const ExtendedReal& magnitude) {
  const std::int32_t b =
      static_cast<std::int32_t>(magnitude.BiasedExponent()) - ExtendedReal::kExponentBias;
  // >> on a negative int is the floor of the division since C++20.
  std::int32_t e = ((b * kLog10Of2Times65536) >> 16) + 1;
  FloatFlags ignored;
  for (;;) {
    ExtendedReal s = ScaleByPowerOfTen(magnitude, 18 - e, ignored);
    s = RoundToInteger(s);
    std::uint64_t n = s.ToUInt64();
    if (n >= kTenPow18) {
      n = DivideByTenAndRound(n);
      ++e;
    }
    // (Without the division S is an integer already: rounding it again is
    // the identity.)
    if (n >= kTenPow17) return {n, e};
    // The estimate was one too large; at most once per value.
    --e;
  }
}

// "00" to "99": two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `width` last decimal digits of value at p, with leading zeros.
void WriteDigits(char* p, std::uint32_t value, int width) {
  for (; width >= 2; width -= 2) {
    const std::uint32_t pair = (value % 100) * 2;
    value /= 100;
    p[width - 1] = kDigitPairs[pair + 1];
    p[width - 2] = kDigitPairs[pair];
  }
  if (width == 1) p[0] = static_cast<char>('0' + value % 10);
}

// Writes the decimal digits of value at p; gives the end.
char* AppendDigits(char* p, std::uint32_t value) {
  char buffer[10];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (length > 0) *p++ = buffer[--length];
  return p;
}

}  // namespace

std::string FormatReal(double value) { return FormatReal(value, DecimalMark()); }

std::string FormatReal(double value, char decimal_mark) {
  const ExtendedReal x = ExtendedReal::FromDouble(value);
  if (x.IsNaN()) return "NAN";
  if (x.IsInfinite()) return x.IsNegative() ? "-INF" : "INF";
  if (x.IsZero()) return "0";

  const EighteenDigits d = ToEighteenDigits(x.Magnitude());
  std::int32_t e = d.exponent;
  // Half up on the 16th digit of D, not on the exact value.
  std::uint64_t g = d.digits / 1000;  // in [10^14, 10^15]
  if ((d.digits / 100) % 10 >= 5) ++g;
  if (g == kTenPow15) {
    g = kTenPow14;
    ++e;
  }
  // G's 15 digits, most significant first, then the trailing zeros dropped.
  char digits[15];
  WriteDigits(digits, static_cast<std::uint32_t>(g / 100000000), 7);
  WriteDigits(digits + 7, static_cast<std::uint32_t>(g % 100000000), 8);
  int count = 15;
  while (digits[count - 1] == '0') --count;

  // At most "-", 15 digits, the mark, "E-" and four exponent digits; or
  // "-0.000" and 15 digits.
  char out[32];
  char* p = out;
  if (x.IsNegative()) *p++ = '-';
  if (e > 15 || e < -3) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = decimal_mark;
      for (int i = 1; i < count; ++i) *p++ = digits[i];
    }
    *p++ = 'E';
    std::int32_t shown = e - 1;
    if (shown < 0) {
      *p++ = '-';
      shown = -shown;
    }
    p = AppendDigits(p, static_cast<std::uint32_t>(shown));
  } else if (e >= 1) {
    int i = 0;
    for (; i < e; ++i) *p++ = i < count ? digits[i] : '0';
    if (count > e) {
      *p++ = decimal_mark;
      for (; i < count; ++i) *p++ = digits[i];
    }
  } else {
    *p++ = '0';
    *p++ = decimal_mark;
    for (int i = 0; i < -e; ++i) *p++ = '0';
    for (int i = 0; i < count; ++i) *p++ = digits[i];
  }
  return std::string(out, p);
}

}  // namespace keldo
