#include "keldo/number/format_real.hpp"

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

// The 18 digits D of |x| and the decimal exponent E with |x| about 0.D * 10^E.
struct EighteenDigits {
  std::uint64_t digits;  // in [10^17, 10^18)
  std::int32_t exponent;
};

EighteenDigits ToEighteenDigits(const ExtendedReal& magnitude) {
  const std::int32_t b =
      static_cast<std::int32_t>(magnitude.BiasedExponent()) -
      ExtendedReal::kExponentBias;
  // >> on a negative int is the floor of the division since C++20.
  std::int32_t e = ((b * kLog10Of2Times65536) >> 16) + 1;
  FloatFlags ignored;
  // 10 = 1.25 * 2^3: biased exponent 16383 + 3, significand 0xA0...0.
  constexpr ExtendedReal kTen =
      ExtendedReal::FromParts(false, 0x4002, 0xA000000000000000u);
  for (;;) {
    ExtendedReal s = ScaleByPowerOfTen(magnitude, 18 - e, ignored);
    s = RoundToInteger(s);
    if (s.ToUInt64() >= kTenPow18) {
      s = Divide(s, kTen, ignored);
      ++e;
    }
    const std::uint64_t n = RoundToInteger(s).ToUInt64();
    if (n >= kTenPow17) return {n, e};
    // The estimate was one too large; at most once per value.
    --e;
  }
}

void AppendDigits(std::string& out, std::uint64_t value) {
  char buffer[20];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (length > 0) out += buffer[--length];
}

}  // namespace

std::string FormatReal(double value) {
  return FormatReal(value, DecimalMark());
}

std::string FormatReal(double value, char decimal_mark) {
  const ExtendedReal x = ExtendedReal::FromDouble(value);
  if (x.IsNaN()) return "NAN";
  if (x.IsInfinite()) return x.IsNegative() ? "-INF" : "INF";
  if (x.IsZero()) return "0";

  const EighteenDigits d = ToEighteenDigits(x.Magnitude());
  std::int32_t e = d.exponent;
  // Half up on the 16th digit of D, not on the exact value.
  std::uint64_t g = d.digits / 1000;
  if ((d.digits / 100) % 10 >= 5) ++g;
  if (g == kTenPow15) {
    g = kTenPow14;
    ++e;
  }
  while (g % 10 == 0) g /= 10;

  char digits[16];
  int count = 0;
  {
    char reversed[16];
    std::uint64_t rest = g;
    while (rest != 0) {
      reversed[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  }

  std::string out;
  out.reserve(24);
  if (x.IsNegative()) out += '-';
  if (e > 15 || e < -3) {
    out += digits[0];
    if (count > 1) {
      out += decimal_mark;
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += 'E';
    const std::int32_t shown = e - 1;
    if (shown < 0) out += '-';
    AppendDigits(out, static_cast<std::uint64_t>(shown < 0 ? -shown : shown));
  } else if (e >= 1) {
    const auto whole = static_cast<std::size_t>(e);
    const auto available = static_cast<std::size_t>(count);
    if (available <= whole) {
      out.append(digits, available);
      out.append(whole - available, '0');
    } else {
      out.append(digits, whole);
      out += decimal_mark;
      out.append(digits + whole, available - whole);
    }
  } else {
    out += '0';
    out += decimal_mark;
    out.append(static_cast<std::size_t>(-e), '0');
    out.append(digits, static_cast<std::size_t>(count));
  }
  return out;
}

}  // namespace keldo
