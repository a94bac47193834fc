// The powers of ten that ScaleByPowerOfTen multiplies and divides by.
//
// Each entry is the extended real nearest to the exact power of ten (ties
// to even; no power of ten lies on a tie): 10^0 to 10^27 are exact, since
// 10^27 = 5^27 * 2^27 and 5^27 < 2^64; the rest are rounded once from the
// exact integer. They were computed from the exact integers 10^n with
// arbitrary-precision arithmetic, and tests/number/power_tables_test.cpp
// recomputes every entry with its own exact big-integer arithmetic.
//
// Entry 0 of the medium and large tables is 10^0, unused by the scaling, so
// that the index is the table's multiplier k or j.
#pragma once

#include <array>

#include "keldo/number/extended_real.hpp"

namespace keldo {

// 10^i for i = 0 to 31.
extern const std::array<ExtendedReal, 32> kSmallPowersOfTen;
// 10^(32 k) for k = 0 to 15.
extern const std::array<ExtendedReal, 16> kMediumPowersOfTen;
// 10^(512 j) for j = 0 to 9.
extern const std::array<ExtendedReal, 10> kLargePowersOfTen;

}  // namespace keldo
