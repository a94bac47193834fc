// Every power-table entry against the exact power of ten, rounded to a
// 64-bit significand with exact big-integer arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "extended_testing.hpp"
#include "keldo/number/power_tables.hpp"

namespace keldo {
namespace {

// An unsigned integer as 32-bit limbs, least significant first; only what
// the nearest-extended computation of 10^n needs.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint32_t value) : limbs_{value} {}

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  int BitLength() const {
    return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - std::countl_zero(limbs_.back()));
  }

  bool Bit(int index) const {
    if (index < 0) return false;
    const auto i = static_cast<std::size_t>(index);
    return ((limbs_[i / 32] >> (i % 32)) & 1u) != 0;
  }

  bool AnyBitBelow(int index) const {
    for (int i = 0; i < index; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// The extended real nearest to the integer, ties to even.
ExtendedReal NearestExtended(const BigUnsigned& value) {
  const int length = value.BitLength();
  const int lsb = length - 64;  // position of the last kept bit
  std::uint64_t significand = 0;
  for (int i = 0; i < 64; ++i) {
    significand = (significand << 1) | (value.Bit(lsb + 63 - i) ? 1u : 0u);
  }
  int top = length - 1;
  if (lsb > 0 && value.Bit(lsb - 1) && (value.AnyBitBelow(lsb - 1) || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = ExtendedReal::kLeadingBit;
      ++top;
    }
  }
  return Extended(false, static_cast<std::uint16_t>(top + 16383), significand);
}

TEST(PowerTables, HoldTheExtendedRealNearestToEachPowerOfTen) {
  BigUnsigned power(1);
  for (int n = 0; n <= 512 * 9; ++n) {
    const bool in_table = n < 32 || (n % 32 == 0 && n / 32 < 16) || n % 512 == 0;
    if (!in_table) {
      power.MultiplyBy(10);
      continue;
    }
    const ExtendedReal nearest = NearestExtended(power);
    if (n < 32) {
      EXPECT_EQ(kSmallPowersOfTen[static_cast<std::size_t>(n)], nearest) << n;
    }
    if (n % 32 == 0 && n / 32 < 16) {
      EXPECT_EQ(kMediumPowersOfTen[static_cast<std::size_t>(n / 32)], nearest) << n;
    }
    if (n % 512 == 0) {
      EXPECT_EQ(kLargePowersOfTen[static_cast<std::size_t>(n / 512)], nearest) << n;
    }
    power.MultiplyBy(10);
  }
}

TEST(PowerTables, AreExactUpToTenToTheTwentySeventh) {
  std::uint64_t five_power = 1;  // 10^n = 5^n * 2^n; exact while 5^n < 2^64
  for (std::size_t n = 0; n <= 27; ++n) {
    const ExtendedReal entry = kSmallPowersOfTen[n];
    const int shift = std::countl_zero(five_power);
    EXPECT_EQ(entry.Significand(), five_power << shift) << n;
    five_power *= 5;
  }
}

}  // namespace
}  // namespace keldo
