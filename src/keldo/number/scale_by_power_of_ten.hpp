// ScaleByPowerOfTen: x times 10^n, rounded in steps.
//
// For n > 0 the result is ((x * small[n mod 32]) * medium[(n div 32) mod 16])
// * large[n div 512], each product rounded to the extended real (nearest,
// ties to even); a factor of index 0 is skipped, not multiplied by. For
// n < 0 the same with |n|, dividing instead of multiplying. n = 0 gives x.
// The order small, medium, large is part of the result: it decides the
// roundings. Example: n = -600 = -(512 + 2 * 32 + 24) gives
// ((x / 10^24) / 10^64) / 10^512, three rounded quotients.
//
// n <= -5120 gives +0 (every nonzero extended real times 10^-5120 is below
// half the smallest denormal). n >= 5120 goes beyond the large table; such an
// n never arises from the parse or the formatting (they need at most 4999),
// and its excess over 9 * 512 is applied as further factors 10^4608, which
// overflow any nonzero finite x as the exact product would.
//
// Overflow and invalid operation are recorded in flags (see extended_real.hpp).
#pragma once

#include "keldo/number/extended_real.hpp"

namespace keldo {

ExtendedReal ScaleByPowerOfTen(const ExtendedReal& x, int n, FloatFlags& flags);

}  // namespace keldo
