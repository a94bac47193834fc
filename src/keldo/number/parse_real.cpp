#include "keldo/number/parse_real.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "keldo/number/conversion_failure.hpp"
#include "keldo/number/decimal_mark.hpp"
#include "keldo/number/real_syntax.hpp"
#include "keldo/number/scale_by_power_of_ten.hpp"

namespace keldo {
namespace {

[[noreturn]] void FailReal(std::string_view text) {
  ThrowConversionFailure(text, "floating point value");
}

// The digit accumulation A := A * 10 + digit, each step rounded. While A
// fits 64 bits every step is exact, so it runs on a plain integer and moves
// to extended arithmetic only at the first step that would leave 2^64.
class DigitAccumulator {
 public:
  void Add(int digit, FloatFlags& flags) {
    const auto d = static_cast<std::uint64_t>(digit);
    if (!extended_) {
      // 1844674407370955161 = floor((2^64 - 1) / 10); 2^64 - 1 ends in 5.
      constexpr std::uint64_t kMaxTimesTen = 1844674407370955161u;
      if (integer_ < kMaxTimesTen || (integer_ == kMaxTimesTen && d <= 5)) {
        integer_ = integer_ * 10 + d;
        return;
      }
      extended_ = true;
      value_ = ExtendedReal::FromUInt64(integer_);
    }
    // 10 = 1.25 * 2^3: biased exponent 16383 + 3, significand 0xA0...0.
    constexpr ExtendedReal kTen = ExtendedReal::FromParts(false, 0x4002, 0xA000000000000000u);
    value_ = Multiply(value_, kTen, flags);
    value_ = keldo::Add(value_, ExtendedReal::FromUInt64(d), flags);
  }

  ExtendedReal Value() const { return extended_ ? value_ : ExtendedReal::FromUInt64(integer_); }

 private:
  bool extended_ = false;
  std::uint64_t integer_ = 0;
  ExtendedReal value_;
};

// Scales at or below -5120 give zero (see scale_by_power_of_ten.hpp); the
// fraction digit count is clamped there so that it cannot overflow an int.
constexpr std::int64_t kScaleFloor = -5120;

}  // namespace

ExtendedReal ParseReal(std::string_view text) { return ParseReal(text, DecimalMark()); }

ExtendedReal ParseReal(std::string_view text, char decimal_mark) {
  const std::string_view whole = text;
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    text = text.substr(0, nul);
  }
  const RealSyntax syntax = ScanRealSyntax(text, decimal_mark);
  if (!syntax.accepted) FailReal(whole);

  FloatFlags flags;
  DigitAccumulator a;
  for (const char digit : syntax.integer_digits) a.Add(digit - '0', flags);
  for (const char digit : syntax.fraction_digits) a.Add(digit - '0', flags);
  const auto fraction_digits = static_cast<std::int64_t>(syntax.fraction_digits.size());

  std::int64_t scale = std::int64_t{syntax.exponent} - fraction_digits;
  if (scale < kScaleFloor) scale = kScaleFloor;
  ExtendedReal value = ScaleByPowerOfTen(a.Value(), static_cast<int>(scale), flags);
  if (syntax.negative) value = value.Negated();
  if (flags.overflow || flags.invalid) FailReal(whole);
  return value;
}

}  // namespace keldo
