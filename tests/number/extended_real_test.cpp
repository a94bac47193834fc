// The rounding of the software extended real at its edges: ties, the
// denormal range, overflow, and the conversions to double and single.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "extended_testing.hpp"
#include "keldo/number/extended_real.hpp"

namespace keldo {
namespace {

constexpr std::uint64_t kLead = ExtendedReal::kLeadingBit;
const ExtendedReal kLargest = Extended(false, 0x7FFE, ~std::uint64_t{0});
const ExtendedReal kSmallestNormal = Extended(false, 1, kLead);
const ExtendedReal kSmallestDenormal = Extended(false, 0, 1);
const ExtendedReal kTwo = Extended(false, 0x4000, kLead);
const ExtendedReal kHalf = Extended(false, 0x3FFE, kLead);
const ExtendedReal kThree = Extended(false, 0x4000, 0xC000000000000000);

TEST(ExtendedRealArithmetic, RoundsTiesToEven) {
  FloatFlags flags;
  // (2^64 - 1) * 3 = 3 * 2^64 - 3: 66 bits, the last two "01" below the
  // kept 64: less than half, rounds down.
  const ExtendedReal all_ones = ExtendedReal::FromUInt64(~std::uint64_t{0});
  EXPECT_EQ(Multiply(all_ones, kThree, flags), Extended(false, 0x4040, 0xBFFFFFFFFFFFFFFF));
  // 2^64 - 1 + 0.5 is a tie; the odd significand rounds up to 2^64.
  EXPECT_EQ(Add(all_ones, kHalf, flags), Extended(false, 0x403F, kLead));
  // (2^64 - 2) + 1/2: a tie with an even significand stays.
  EXPECT_EQ(Add(ExtendedReal::FromUInt64(~std::uint64_t{1}), kHalf, flags),
            ExtendedReal::FromUInt64(~std::uint64_t{1}));
  // 1 / 3 = 0.AAAA...: the bit after the 64th is 1 with more below: up.
  EXPECT_EQ(Divide(ExtendedReal::FromUInt64(1), kThree, flags),
            Extended(false, 0x3FFD, 0xAAAAAAAAAAAAAAAB));
  EXPECT_FALSE(flags.overflow || flags.invalid || flags.zero_divide);
}

TEST(ExtendedRealArithmetic, RoundsToIntegerTiesToEven) {
  const struct {
    double value;
    double expected;
  } cases[] = {
      {2.5, 2.0},     {3.5, 4.0},
      {-2.5, -2.0},   {0.5, 0.0},
      {-0.4, -0.0},   {0.5000000000000001, 1.0},
      {1.0, 1.0},     {4503599627370495.5, 4503599627370496.0},
      {1E300, 1E300},
  };
  for (const auto& c : cases) {
    bool overflow = false;
    EXPECT_EQ(Bits(RoundToInteger(ExtendedReal::FromDouble(c.value)).ToDouble(&overflow)),
              Bits(c.expected))
        << c.value;
  }
}

TEST(ExtendedRealArithmetic, GoesThroughTheDenormalsToZero) {
  FloatFlags flags;
  // Half the smallest normal is a denormal, exactly.
  EXPECT_EQ(Divide(kSmallestNormal, kTwo, flags), Extended(false, 0, kLead >> 1));
  // Half the smallest denormal is a tie with zero: goes to the even zero;
  // three quarters round up to the smallest denormal.
  EXPECT_EQ(Divide(kSmallestDenormal, kTwo, flags), Extended(false, 0, 0));
  EXPECT_EQ(Multiply(kSmallestDenormal, Extended(false, 0x3FFE, 0xC000000000000000), flags),
            kSmallestDenormal);
  // A denormal times two that reaches the normal range becomes normal.
  EXPECT_EQ(Multiply(Extended(false, 0, kLead >> 1), kTwo, flags), kSmallestNormal);
  // The negative sign survives an underflow to zero.
  EXPECT_EQ(Multiply(kSmallestDenormal.Negated(), kHalf, flags), Extended(true, 0, 0));
  EXPECT_FALSE(flags.overflow || flags.invalid);
}

TEST(ExtendedRealArithmetic, ReportsOverflowInvalidAndDivisionByZero) {
  {
    FloatFlags flags;
    EXPECT_EQ(Multiply(kLargest, kTwo, flags), ExtendedReal::Infinity(false));
    EXPECT_TRUE(flags.overflow);
  }
  {
    // Largest + half an ulp of it is a tie rounding to the even 2^16384.
    FloatFlags flags;
    EXPECT_TRUE(Add(kLargest, Extended(false, 0x7FBE, kLead), flags).IsInfinite());
    EXPECT_TRUE(flags.overflow);
  }
  {
    FloatFlags flags;
    EXPECT_EQ(Add(kLargest, Extended(false, 0x7FBD, kLead), flags), kLargest);
    EXPECT_FALSE(flags.overflow);
  }
  {
    FloatFlags flags;
    EXPECT_TRUE(Multiply(ExtendedReal::Infinity(false), ExtendedReal{}, flags).IsNaN());
    EXPECT_TRUE(flags.invalid);
  }
  {
    FloatFlags flags;
    EXPECT_TRUE(Divide(ExtendedReal{}, ExtendedReal{}, flags).IsNaN());
    EXPECT_TRUE(flags.invalid);
    EXPECT_FALSE(flags.zero_divide);
  }
  {
    FloatFlags flags;
    EXPECT_EQ(Divide(kTwo.Negated(), ExtendedReal{}, flags), ExtendedReal::Infinity(true));
    EXPECT_TRUE(flags.zero_divide);
    EXPECT_FALSE(flags.invalid);
  }
}

TEST(ExtendedRealArithmetic, SubtractsWithCancellationAndLostBits) {
  FloatFlags flags;
  EXPECT_EQ(Add(kTwo, kTwo.Negated(), flags), Extended(false, 0, 0));
  // 2^64 - 2^-70: the lost bits pull the result just below 2^64, onto the
  // largest significand of the binade below.
  const ExtendedReal two_to_64 = Extended(false, 0x403F, kLead);
  EXPECT_EQ(Add(two_to_64, Extended(true, 0x3FFF - 70, kLead), flags), two_to_64);
  EXPECT_EQ(Add(two_to_64, Extended(true, 0x3FFF - 1, kLead + 1), flags),
            ExtendedReal::FromUInt64(~std::uint64_t{0}));
}

TEST(ExtendedRealConversion, FromDoubleIsExact) {
  const double cases[] = {1.0,
                          -0.1,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -0.0,
                          std::numeric_limits<double>::infinity()};
  for (const double value : cases) {
    bool overflow = false;
    EXPECT_EQ(Bits(ExtendedReal::FromDouble(value).ToDouble(&overflow)), Bits(value)) << value;
    EXPECT_FALSE(overflow);
  }
  // The smallest denormal double is a normal extended real: 2^-1074.
  EXPECT_EQ(ExtendedReal::FromDouble(std::numeric_limits<double>::denorm_min()),
            Extended(false, static_cast<std::uint16_t>(16383 - 1074), kLead));
}

TEST(ExtendedRealConversion, RoundsToDoubleAndSingleWithOverflowAtTheTop) {
  const struct {
    ExtendedReal value;
    std::uint64_t double_bits;
    bool double_overflow;
    std::uint32_t single_bits;
    bool single_overflow;
  } cases[] = {
      // 1 + 2^-53 ties to even (1) in double; 1 + 2^-53 + 2^-63 rounds up.
      {Extended(false, 0x3FFF, kLead | (1u << 10)), 0x3FF0000000000000, false, 0x3F800000, false},
      {Extended(false, 0x3FFF, kLead | (1u << 10) | 1), 0x3FF0000000000001, false, 0x3F800000,
       false},
      // 1 + 2^-24 ties to even in single, 1 + 3 * 2^-24 rounds to 1 + 2^-22.
      {Extended(false, 0x3FFF, kLead | (std::uint64_t{1} << 39)), 0x3FF0000010000000, false,
       0x3F800000, false},
      {Extended(false, 0x3FFF, kLead | (std::uint64_t{3} << 39)), 0x3FF0000030000000, false,
       0x3F800002, false},
      // The largest double and just below halfway to 2^1024: stays finite.
      {Extended(false, 0x43FE, 0xFFFFFFFFFFFFF800), 0x7FEFFFFFFFFFFFFF, false, 0x7F800000, true},
      {Extended(false, 0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF, false, 0x7F800000, true},
      // Halfway to 2^1024 ties to the even 2^1024: overflow.
      {Extended(false, 0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000, true, 0x7F800000, true},
      // The largest single; halfway above it overflows the single.
      {Extended(false, 0x407E, 0xFFFFFF0000000000), 0x47EFFFFFE0000000, false, 0x7F7FFFFF, false},
      {Extended(true, 0x407E, 0xFFFFFF7FFFFFFFFF), 0xC7EFFFFFF0000000, false, 0xFF7FFFFF, false},
      {Extended(true, 0x407E, 0xFFFFFF8000000000), 0xC7EFFFFFF0000000, false, 0xFF800000, true},
      // Half the smallest double denormal ties to zero; a bit more rounds up.
      {Extended(false, static_cast<std::uint16_t>(16383 - 1075), kLead), 0, false, 0, false},
      {Extended(false, static_cast<std::uint16_t>(16383 - 1075), kLead + 1), 1, false, 0, false},
      // 1.5 * 2^-1074 ties to the even 2 * 2^-1074.
      {Extended(false, static_cast<std::uint16_t>(16383 - 1074), 0xC000000000000000), 2, false, 0,
       false},
      // The largest double denormal rounded up becomes the smallest normal.
      {Extended(false, static_cast<std::uint16_t>(16383 - 1023), 0xFFFFFFFFFFFFFC00),
       0x0010000000000000, false, 0, false},
      // Single denormals: 2^-149 and the tie at 2^-150 with negative sign.
      {Extended(false, static_cast<std::uint16_t>(16383 - 149), kLead), 0x36A0000000000000, false,
       1, false},
      {Extended(true, static_cast<std::uint16_t>(16383 - 150), kLead), 0xB690000000000000, false,
       0x80000000, false},
      // Beyond the double range entirely, and an infinity (no overflow).
      {Extended(false, 0x7FFE, ~std::uint64_t{0}), 0x7FF0000000000000, true, 0x7F800000, true},
      {ExtendedReal::Infinity(true), 0xFFF0000000000000, false, 0xFF800000, false},
      {Extended(false, 1, kLead), 0, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    bool overflow = false;
    EXPECT_EQ(Bits(c.value.ToDouble(&overflow)), c.double_bits);
    EXPECT_EQ(overflow, c.double_overflow);
    overflow = false;
    EXPECT_EQ(Bits(c.value.ToSingle(&overflow)), c.single_bits);
    EXPECT_EQ(overflow, c.single_overflow);
  }
}

}  // namespace
}  // namespace keldo
