// ExtendedReal: the 80-bit extended real, carried out in software.
//
// The value has the layout of the x87 extended format: a sign, a 15-bit
// exponent biased by 16383 and a 64-bit significand whose leading bit is
// explicit. A normal value is significand * 2^(exponent - 16383 - 63) with
// the leading bit set; exponent 0 holds the denormals (and zero), read as
// significand * 2^(1 - 16383 - 63); exponent 0x7FFF holds the infinities
// (significand 2^63) and the NaNs. Zero keeps its sign.
//
// Every arithmetic operation below rounds its exact result once, to the
// nearest representable value, ties to even, at a 64-bit significand (or
// at the denormal position when the result is tiny): the x87 unit with
// precision control at 64 bits and every exception masked. Nothing here
// uses long double or touches the floating-point environment; all work is
// done on integers.
//
// Worked example of the rounding: 2^64 + 1 needs 65 bits; its lower bit is
// exactly half a unit of the kept 64 bits, a tie, and the kept significand
// 2^63 is even, so the result is 2^64. 2^64 + 3 is the tie between
// 2^64 + 2 (odd significand 2^63 + 1) and 2^64 + 4 (even): it rounds to
// 2^64 + 4.
//
// What the masked x87 unit would only signal in its sticky flags, the
// operations report in a FloatFlags the caller passes in: overflow (the
// rounded result exceeds the largest finite value; the result is then an
// infinity), invalid operation (0 * inf, 0 / 0, inf / inf, inf - inf, a
// signaling NaN; the result is then the negative quiet NaN the x87 unit
// calls "indefinite") and division by zero (finite / 0; the result is then
// an infinity). Underflow and inexact results are not reported. Flags are
// only ever set, never cleared.
#pragma once

#include <cstdint>

namespace keldo {

struct FloatFlags {
  bool overflow = false;
  bool invalid = false;
  bool zero_divide = false;
};

class ExtendedReal {
 public:
  // Positive zero.
  constexpr ExtendedReal() = default;

  // The value with exactly these fields; the caller gives a canonical
  // encoding (leading significand bit set exactly when 0 < exponent).
  static constexpr ExtendedReal FromParts(bool negative, std::uint16_t biased_exponent,
                                          std::uint64_t significand) {
    ExtendedReal r;
    r.negative_ = negative;
    r.exponent_ = static_cast<std::uint16_t>(biased_exponent & kMaxExponent);
    r.significand_ = significand;
    return r;
  }

  // The same value as the double, always exact (a denormal double becomes
  // a normal extended real); an infinity stays one, a NaN stays a NaN with
  // its payload.
  static ExtendedReal FromDouble(double value) noexcept;

  // The integer, exactly.
  static ExtendedReal FromUInt64(std::uint64_t value) noexcept;

  static constexpr ExtendedReal Infinity(bool negative) {
    return FromParts(negative, kMaxExponent, kLeadingBit);
  }

  // Rounded to the nearest double, ties to even, at 53 bits or at the
  // denormal position. When the rounded magnitude exceeds the largest finite
  // double, sets *overflow (if given) to true and gives the infinity of the
  // sign; otherwise leaves *overflow alone. A value too small becomes a
  // denormal or a signed zero silently. Infinities and NaNs convert without
  // overflow, as the x87 store does. Example: 2^1024 - 2^970 (halfway between
  // the largest double and 2^1024) overflows; 2^1024 - 2^971 does not.
  double ToDouble(bool* overflow) const noexcept;

  // The same for the single format: 24 bits, largest finite 2^128 - 2^104.
  float ToSingle(bool* overflow) const noexcept;

  // Requires an integer value in [0, 2^64): the integer.
  std::uint64_t ToUInt64() const noexcept;

  bool IsNegative() const noexcept { return negative_; }
  bool IsZero() const noexcept { return exponent_ == 0 && significand_ == 0; }
  bool IsInfinite() const noexcept { return exponent_ == kMaxExponent && (significand_ << 1) == 0; }
  bool IsNaN() const noexcept { return exponent_ == kMaxExponent && (significand_ << 1) != 0; }
  bool IsFinite() const noexcept { return exponent_ != kMaxExponent; }

  std::uint16_t BiasedExponent() const noexcept { return exponent_; }
  std::uint64_t Significand() const noexcept { return significand_; }

  ExtendedReal Negated() const noexcept {
    ExtendedReal r = *this;
    r.negative_ = !r.negative_;
    return r;
  }
  ExtendedReal Magnitude() const noexcept {
    ExtendedReal r = *this;
    r.negative_ = false;
    return r;
  }

  // Identity of the encoding: +0 and -0 differ, a NaN equals itself.
  friend bool operator==(const ExtendedReal&, const ExtendedReal&) = default;

  // 0x7FFF: the exponent of the infinities and NaNs (15 bits all set).
  static constexpr std::uint16_t kMaxExponent = 0x7FFF;
  // 16383 = 2^14 - 1: the exponent bias of the format.
  static constexpr int kExponentBias = 16383;
  static constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

 private:
  bool negative_ = false;
  std::uint16_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

// a * b, rounded.
ExtendedReal Multiply(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept;

// a / b, rounded.
ExtendedReal Divide(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept;

// a + b, rounded. An exact zero sum is +0, except -0 + -0 = -0.
ExtendedReal Add(const ExtendedReal& a, const ExtendedReal& b, FloatFlags& flags) noexcept;

// The nearest integer, ties to even (2.5 gives 2, 3.5 gives 4, -0.4 gives
// -0), as the x87 FRNDINT in its default rounding mode.
ExtendedReal RoundToInteger(const ExtendedReal& x) noexcept;

}  // namespace keldo
