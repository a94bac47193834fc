#include "keldo/number/scale_by_power_of_ten.hpp"

#include <cstdlib>

#include "keldo/number/power_tables.hpp"

namespace keldo {
namespace {

// 5120 = 10 * 512: the first power the large table (j up to 9) cannot reach.
constexpr int kScaleLimit = 5120;

}  // namespace

ExtendedReal ScaleByPowerOfTen(const ExtendedReal& x, int n, FloatFlags& flags) {
  if (n == 0) return x;
  if (n <= -kScaleLimit) return ExtendedReal{};
  const bool divide = n < 0;
  const unsigned magnitude = divide ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
  const auto apply = [&](const ExtendedReal& value, const ExtendedReal& factor) {
    return divide ? Divide(value, factor, flags) : Multiply(value, factor, flags);
  };
  ExtendedReal result = x;
  if (const unsigned i = magnitude % 32; i != 0) {
    result = apply(result, kSmallPowersOfTen[i]);
  }
  if (const unsigned k = (magnitude / 32) % 16; k != 0) {
    result = apply(result, kMediumPowersOfTen[k]);
  }
  unsigned j = magnitude / 512;
  // Only a positive n can get here with j > 9 (see the header).
  while (j > 9) {
    result = apply(result, kLargePowersOfTen[9]);
    j -= 9;
  }
  if (j != 0) result = apply(result, kLargePowersOfTen[j]);
  return result;
}

}  // namespace keldo
