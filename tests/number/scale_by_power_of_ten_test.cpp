// ScaleByPowerOfTen: the rounded steps, their range ends and their flags.
// Expected encodings were computed by exact rational arithmetic over the
// same steps and tables.
#include <gtest/gtest.h>

#include "extended_testing.hpp"
#include "keldo/number/power_tables.hpp"
#include "keldo/number/scale_by_power_of_ten.hpp"

namespace keldo {
namespace {

const ExtendedReal kOne = ExtendedReal::FromUInt64(1);

TEST(ScaleByPowerOfTen, RoundsEachStepInTheOrderSmallMediumLarge) {
  const struct {
    ExtendedReal x;
    int n;
    ExtendedReal expected;
  } cases[] = {
      // 10^600 = ((1 * 10^24) * 10^64) * 10^512: the three roundings end one
      // unit below the extended real nearest to 10^600 (...FB28).
      {kOne, 600, Extended(false, 0x47C8, 0x8EB39714297EFB27)},
      // And the quotients for 10^-600 one unit above the nearest (...3E9A).
      {kOne, -600, Extended(false, 0x3835, 0xE5A04AA62B553E9B)},
      {kOne, 4932, Extended(false, 0x7FFE, 0xD72CB2A95C7EF6CD)},
      // The denormal range: 10^-4940 and 10^-4950, then below half the
      // smallest denormal (about 3.6452E-4951) to zero.
      {kOne, -4940, Extended(false, 0, 0x663278E62)},
      {kOne, -4950, Extended(false, 0, 3)},
      {kOne, -4951, Extended(false, 0, 0)},
      {ExtendedReal::FromUInt64(3), -4951, Extended(false, 0, 1)},
      // n = 0 is x itself, -0 included; the sign of x carries through.
      {Extended(true, 0, 0), 0, Extended(true, 0, 0)},
      {kOne.Negated(), 1, Extended(true, 0x4002, 0xA000000000000000)},
      // 10^32 alone is the medium entry, 10^512 the large one.
      {kOne, 32, kMediumPowersOfTen[1]},
      {kOne, 512, kLargePowersOfTen[1]},
      // At or below -5120 the result is +0 whatever x is.
      {Extended(false, 0x7FFE, ~std::uint64_t{0}), -5120, Extended(false, 0, 0)},
      {kOne.Negated(), -100000, Extended(false, 0, 0)},
  };
  for (const auto& c : cases) {
    FloatFlags flags;
    EXPECT_EQ(ScaleByPowerOfTen(c.x, c.n, flags), c.expected) << c.n;
    EXPECT_FALSE(flags.overflow || flags.invalid || flags.zero_divide) << c.n;
  }
}

TEST(ScaleByPowerOfTen, ReportsOverflowBeyondTheExtendedRange) {
  for (const int n : {4933, 4999, 5119, 6000}) {
    FloatFlags flags;
    EXPECT_EQ(ScaleByPowerOfTen(kOne, n, flags), ExtendedReal::Infinity(false)) << n;
    EXPECT_TRUE(flags.overflow) << n;
  }
  // Zero stays zero at any scale.
  FloatFlags flags;
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedReal{}, 4999, flags), ExtendedReal{});
  EXPECT_FALSE(flags.overflow);
}

}  // namespace
}  // namespace keldo
