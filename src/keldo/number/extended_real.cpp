#include "keldo/number/extended_real.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace keldo {
namespace {

__extension__ typedef unsigned __int128 u128;

// Exponent of the least significant significand bit of the smallest
// denormal: 1 - 16383 - 63 = -16445, i.e. 2^-16445 is about 3.6452E-4951.
constexpr std::int32_t kExtendedMinLsb = 1 - ExtendedReal::kExponentBias - 63;
// Largest exponent of the leading bit of a finite extended real: 16383.
constexpr std::int32_t kExtendedMaxTop = ExtendedReal::kExponentBias;

// The double: 53 significand bits, smallest denormal 2^-1074, largest
// leading-bit exponent 1023 (bias 1023).
constexpr int kDoublePrecision = 53;
constexpr std::int32_t kDoubleMinLsb = -1074;
constexpr std::int32_t kDoubleMaxTop = 1023;
// The single: 24 bits, smallest denormal 2^-149, largest exponent 127.
constexpr int kSinglePrecision = 24;
constexpr std::int32_t kSingleMinLsb = -149;
constexpr std::int32_t kSingleMaxTop = 127;

int BitLength(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// A finite nonzero magnitude as significand * 2^lsb_exponent with the
// leading significand bit set.
struct Unpacked {
  std::uint64_t significand;
  std::int32_t lsb_exponent;
};

Unpacked Unpack(const ExtendedReal& x) {
  std::uint64_t sig = x.Significand();
  std::int32_t exponent = std::max<std::int32_t>(x.BiasedExponent(), 1);
  std::int32_t lsb = exponent - ExtendedReal::kExponentBias - 63;
  const int shift = std::countl_zero(sig);
  return {sig << shift, lsb - shift};
}

// value = sig * 2^exponent (+ something below its last bit when sticky),
// sig nonzero. Rounded to `precision` bits, nearest, ties to even, with the
// last kept bit no lower than 2^min_lsb (the denormal position). When sticky
// is set, sig must extend at least two bits below the kept precision, so that
// the guard bit is exact; every caller gives 126 bits or more then.
struct Rounded {
  std::uint64_t significand;  // < 2^precision; 0 when all rounded away
  std::int32_t lsb_exponent;
};

Rounded RoundToPrecision(u128 sig, std::int32_t exponent, bool sticky, int precision,
                         std::int32_t min_lsb) {
  const std::int32_t top = exponent + BitLength(sig) - 1;
  const std::int32_t lsb = std::max(top - (precision - 1), min_lsb);
  const std::int64_t shift = std::int64_t{lsb} - exponent;
  if (shift <= 0) {
    return {static_cast<std::uint64_t>(sig << static_cast<unsigned>(-shift)), lsb};
  }
  u128 kept = 0;
  bool round_up = false;
  if (shift < 128) {
    const auto s = static_cast<unsigned>(shift);
    kept = sig >> s;
    const u128 rest = sig & ((u128{1} << s) - 1);
    const u128 half = u128{1} << (s - 1);
    round_up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
  } else if (shift == 128) {
    const u128 half = u128{1} << 127;
    round_up = sig > half || (sig == half && sticky);
  }
  if (round_up) {
    ++kept;
    if (kept == (u128{1} << precision)) {
      kept >>= 1;
      return {static_cast<std::uint64_t>(kept), lsb + 1};
    }
  }
  return {static_cast<std::uint64_t>(kept), lsb};
}

// The extended real of sign and magnitude significand * 2^lsb (exact),
// significand < 2^64, lsb >= kExtendedMinLsb, leading bit at most 16383.
ExtendedReal PackExtended(bool negative, std::uint64_t significand, std::int32_t lsb) {
  if (significand == 0) return ExtendedReal::FromParts(negative, 0, 0);
  // Normalise as far as the denormal position allows.
  const auto shift = static_cast<int>(
      std::min<std::int64_t>(std::countl_zero(significand), std::int64_t{lsb} - kExtendedMinLsb));
  significand <<= shift;
  lsb -= shift;
  const std::uint16_t exponent =
      (significand & ExtendedReal::kLeadingBit) != 0
          ? static_cast<std::uint16_t>(lsb + 63 + ExtendedReal::kExponentBias)
          : 0;
  return ExtendedReal::FromParts(negative, exponent, significand);
}

ExtendedReal RoundPack(bool negative, u128 sig, std::int32_t exponent, bool sticky,
                       FloatFlags& flags) {
  if (sig == 0) return ExtendedReal::FromParts(negative, 0, 0);
  // The common case of products and quotients, taken without the general
  // rounding: more than 64 bits and a normal result. It gives what the
  // general path gives.
  const int length = BitLength(sig);
  const std::int32_t top = exponent + length - 1;
  if (length > 64 && top > -ExtendedReal::kExponentBias + 1 && top < kExtendedMaxTop) {
    const auto shift = static_cast<unsigned>(length - 64);
    auto kept = static_cast<std::uint64_t>(sig >> shift);
    const u128 below = sig << (128 - shift);  // the dropped bits, at the top
    const u128 half = u128{1} << 127;
    if (below > half || (below == half && (sticky || (kept & 1) != 0))) {
      if (++kept == 0) {
        return ExtendedReal::FromParts(
            negative, static_cast<std::uint16_t>(top + 1 + ExtendedReal::kExponentBias),
            ExtendedReal::kLeadingBit);
      }
    }
    return ExtendedReal::FromParts(
        negative, static_cast<std::uint16_t>(top + ExtendedReal::kExponentBias), kept);
  }
  const Rounded r = RoundToPrecision(sig, exponent, sticky, 64, kExtendedMinLsb);
  if (r.significand != 0 && r.lsb_exponent + BitLength(r.significand) - 1 > kExtendedMaxTop) {
    flags.overflow = true;
    return ExtendedReal::Infinity(negative);
  }
  return PackExtended(negative, r.significand, r.lsb_exponent);
}

// The x87 "indefinite": negative, quiet, no payload.
constexpr ExtendedReal kIndefinite = ExtendedReal::FromParts(
    true, ExtendedReal::kMaxExponent, ExtendedReal::kLeadingBit | (ExtendedReal::kLeadingBit >> 1));

constexpr std::uint64_t kQuietBit = ExtendedReal::kLeadingBit >> 1;

// The NaN an operation with a NaN operand gives: the first NaN, quieted; a
// signaling one is an invalid operation.
ExtendedReal PropagateNaN(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) {
  const ExtendedReal& nan = a.IsNaN() ? a : b;
  if ((a.IsNaN() && (a.Significand() & kQuietBit) == 0) ||
      (b.IsNaN() && (b.Significand() & kQuietBit) == 0)) {
    flags.invalid = true;
  }
  return ExtendedReal::FromParts(nan.IsNegative(), nan.BiasedExponent(),
                                 nan.Significand() | kQuietBit);
}

// Rounds a finite nonzero value to a binary interchange format; gives the
// significand field and biased exponent packed, or sets overflow.
struct InterchangeFormat {
  int precision;
  std::int32_t min_lsb;
  std::int32_t max_top;
  int exponent_shift;  // where the biased exponent sits: precision - 1
  std::int32_t bias;
};

std::uint64_t RoundToInterchange(const ExtendedReal& x, const InterchangeFormat& f,
                                 bool* overflow) {
  const std::uint64_t sign = std::uint64_t{x.IsNegative()}
                             << (f.exponent_shift + (f.precision == 53 ? 11 : 8));
  const std::uint64_t exponent_all = (f.precision == 53) ? 0x7FF : 0xFF;
  const std::uint64_t infinity = exponent_all << f.exponent_shift;
  if (x.IsZero()) return sign;
  if (x.IsInfinite()) return sign | infinity;
  if (x.IsNaN()) {
    // Keep the leading payload bits; the quiet bit stays set.
    const std::uint64_t payload =
        (x.Significand() & ~ExtendedReal::kLeadingBit) >> (64 - f.precision);
    return sign | infinity | payload | (std::uint64_t{1} << (f.precision - 2));
  }
  const Unpacked u = Unpack(x);
  const Rounded r = RoundToPrecision(u.significand, u.lsb_exponent, false, f.precision, f.min_lsb);
  if (r.significand == 0) return sign;
  const std::int32_t top = r.lsb_exponent + BitLength(r.significand) - 1;
  if (top > f.max_top) {
    if (overflow != nullptr) *overflow = true;
    return sign | infinity;
  }
  const std::uint64_t leading = std::uint64_t{1} << (f.precision - 1);
  if ((r.significand & leading) == 0) return sign | r.significand;  // denormal
  // top + bias lies in [1, 2 * bias] here: no overflow before widening.
  const auto biased = static_cast<std::uint64_t>(std::int64_t{top} + f.bias);
  return sign | (biased << f.exponent_shift) | (r.significand & (leading - 1));
}

}  // namespace

ExtendedReal ExtendedReal::FromDouble(double value) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    return FromParts(negative, kMaxExponent, kLeadingBit | (fraction << 11));
  }
  if (exponent == 0) {
    if (fraction == 0) return FromParts(negative, 0, 0);
    // fraction * 2^-1074, normal in the wider exponent range.
    return PackExtended(negative, fraction, kDoubleMinLsb);
  }
  return FromParts(negative, static_cast<std::uint16_t>(exponent - 1023 + kExponentBias),
                   kLeadingBit | (fraction << 11));
}

ExtendedReal ExtendedReal::FromUInt64(std::uint64_t value) noexcept {
  return PackExtended(false, value, 0);
}

double ExtendedReal::ToDouble(bool* overflow) const noexcept {
  constexpr InterchangeFormat kDouble{kDoublePrecision, kDoubleMinLsb, kDoubleMaxTop, 52, 1023};
  return std::bit_cast<double>(RoundToInterchange(*this, kDouble, overflow));
}

float ExtendedReal::ToSingle(bool* overflow) const noexcept {
  constexpr InterchangeFormat kSingle{kSinglePrecision, kSingleMinLsb, kSingleMaxTop, 23, 127};
  return std::bit_cast<float>(
      static_cast<std::uint32_t>(RoundToInterchange(*this, kSingle, overflow)));
}

std::uint64_t ExtendedReal::ToUInt64() const noexcept {
  if (IsZero()) return 0;
  const Unpacked u = Unpack(*this);
  if (u.lsb_exponent >= 0) return u.significand << u.lsb_exponent;
  if (u.lsb_exponent <= -64) return 0;
  return u.significand >> -u.lsb_exponent;
}

ExtendedReal Multiply(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept {
  const bool negative = a.IsNegative() != b.IsNegative();
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b, flags);
  if (a.IsInfinite() || b.IsInfinite()) {
    if (a.IsZero() || b.IsZero()) {
      flags.invalid = true;
      return kIndefinite;
    }
    return ExtendedReal::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return ExtendedReal::FromParts(negative, 0, 0);
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  const u128 product = u128{ua.significand} * ub.significand;
  return RoundPack(negative, product, ua.lsb_exponent + ub.lsb_exponent, false, flags);
}

ExtendedReal Divide(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept {
  const bool negative = a.IsNegative() != b.IsNegative();
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b, flags);
  if (a.IsInfinite()) {
    if (b.IsInfinite()) {
      flags.invalid = true;
      return kIndefinite;
    }
    return ExtendedReal::Infinity(negative);
  }
  if (b.IsInfinite()) return ExtendedReal::FromParts(negative, 0, 0);
  if (b.IsZero()) {
    if (a.IsZero()) {
      flags.invalid = true;
      return kIndefinite;
    }
    flags.zero_divide = true;
    return ExtendedReal::Infinity(negative);
  }
  if (a.IsZero()) return ExtendedReal::FromParts(negative, 0, 0);
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  // Two 64-bit quotient digits: the first in [2^63, 2^64) thanks to the
  // pre-shift of 63 or 64, the second from its remainder; whatever remains
  // after that only decides the sticky bit.
  const unsigned pre_shift = ua.significand >= ub.significand ? 63 : 64;
  const u128 numerator = u128{ua.significand} << pre_shift;
  // Remainders by multiplying back: one library division per digit.
  const auto q1 = static_cast<std::uint64_t>(numerator / ub.significand);
  const auto r1 = static_cast<std::uint64_t>(numerator - u128{q1} * ub.significand);
  const u128 numerator2 = u128{r1} << 64;
  const auto q2 = static_cast<std::uint64_t>(numerator2 / ub.significand);
  const bool sticky = numerator2 != u128{q2} * ub.significand;
  const u128 quotient = (u128{q1} << 64) | q2;
  const std::int32_t exponent =
      ua.lsb_exponent - ub.lsb_exponent - static_cast<std::int32_t>(pre_shift) - 64;
  return RoundPack(negative, quotient, exponent, sticky, flags);
}

ExtendedReal Add(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept {
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b, flags);
  if (a.IsInfinite() || b.IsInfinite()) {
    if (a.IsInfinite() && b.IsInfinite() && a.IsNegative() != b.IsNegative()) {
      flags.invalid = true;
      return kIndefinite;
    }
    return a.IsInfinite() ? a : b;
  }
  if (a.IsZero() && b.IsZero()) {
    return ExtendedReal::FromParts(a.IsNegative() && b.IsNegative(), 0, 0);
  }
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  Unpacked big = Unpack(a);
  Unpacked small = Unpack(b);
  bool big_negative = a.IsNegative();
  if (small.lsb_exponent > big.lsb_exponent ||
      (small.lsb_exponent == big.lsb_exponent && small.significand > big.significand)) {
    std::swap(big, small);
    big_negative = b.IsNegative();
  }
  // The larger magnitude in bits 63..126, leaving room for a carry; the
  // smaller aligned to it, anything shifted out only sets the sticky bit.
  const u128 wide_big = u128{big.significand} << 63;
  const std::int32_t exponent = big.lsb_exponent - 63;
  const std::int64_t distance = std::int64_t{exponent} - small.lsb_exponent;
  u128 wide_small = 0;
  bool sticky = false;
  if (distance <= 0) {
    wide_small = u128{small.significand} << static_cast<unsigned>(-distance);
  } else if (distance < 128) {
    const auto s = static_cast<unsigned>(distance);
    wide_small = u128{small.significand} >> s;
    sticky = (u128{small.significand} & ((u128{1} << s) - 1)) != 0;
  } else {
    sticky = true;
  }
  if (a.IsNegative() == b.IsNegative()) {
    return RoundPack(big_negative, wide_big + wide_small, exponent, sticky, flags);
  }
  // The bits lost from the smaller operand make the difference a little
  // smaller than wide_big - wide_small: take one unit off and keep the sticky
  // bit, which places the exact value inside that last unit.
  u128 difference = wide_big - wide_small;
  if (sticky) --difference;
  if (difference == 0 && !sticky) return ExtendedReal::FromParts(false, 0, 0);
  return RoundPack(big_negative, difference, exponent, sticky, flags);
}

ExtendedReal RoundToInteger(const ExtendedReal& x) noexcept {
  if (!x.IsFinite() || x.IsZero()) return x;
  const Unpacked u = Unpack(x);
  if (u.lsb_exponent >= 0) return x;
  if (u.lsb_exponent > -64) {
    // Units bit inside the significand: round the bits below it away.
    const auto shift = static_cast<unsigned>(-u.lsb_exponent);
    std::uint64_t integer = u.significand >> shift;
    const std::uint64_t below = u.significand << (64 - shift);
    const std::uint64_t half = ExtendedReal::kLeadingBit;
    if (below > half || (below == half && (integer & 1) != 0)) ++integer;
    return PackExtended(x.IsNegative(), integer, 0);
  }
  // Rounding at the units position: at most 64 bits remain, exactly.
  const Rounded r = RoundToPrecision(u.significand, u.lsb_exponent, false, 64, 0);
  return PackExtended(x.IsNegative(), r.significand, r.lsb_exponent);
}

}  // namespace keldo
