// The software extended real against the x87 unit: where long double is the
// 80-bit extended format, every operation, the scaling steps, the rounding
// to double and single, FormatReal and ParseReal are compared bit for bit
// with plain long double arithmetic and the x87 reference model
// (support/x87_reference.hpp), on random and boundary operands from a fixed
// start value.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "extended_testing.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/extended_real.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/number/scale_by_power_of_ten.hpp"
#include "support/x87_reference.hpp"

namespace keldo {
namespace {

#if KELDO_HAS_X87_REFERENCE

constexpr std::uint64_t kLead = ExtendedReal::kLeadingBit;

class DifferentialAgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x87::Keeps64Bits()) {
      GTEST_SKIP() << "long double arithmetic does not keep 64 bits here";
    }
  }
};

// Random operands weighted towards the edges: exponents at both ends of the
// range and around one, significands with long runs of ones or zeros and
// with patterns around the rounding position of double and single.
class OperandSource {
 public:
  ExtendedReal Next() {
    const bool negative = (engine_() & 1) != 0;
    std::uint64_t significand = Significand();
    std::uint16_t exponent;
    switch (engine_() % 8) {
      case 0:  // denormal or smallest normals
        exponent = static_cast<std::uint16_t>(engine_() % 3);
        break;
      case 1:  // near the top
        exponent = static_cast<std::uint16_t>(0x7FFE - engine_() % 4);
        break;
      case 2:  // near the double and single limits
        exponent = static_cast<std::uint16_t>((engine_() & 1 ? 0x43FE : 0x3C01) +
                                              static_cast<int>(engine_() % 5) - 2);
        break;
      case 3:
        exponent = static_cast<std::uint16_t>((engine_() & 1 ? 0x407E : 0x3F81) +
                                              static_cast<int>(engine_() % 5) - 2);
        break;
      case 4:  // the double and single denormal ranges
        exponent = static_cast<std::uint16_t>((engine_() & 1 ? 0x3BCD : 0x3F6A) -
                                              static_cast<int>(engine_() % 60));
        break;
      case 5:  // around one
        exponent = static_cast<std::uint16_t>(0x3FFF + static_cast<int>(engine_() % 130) - 65);
        break;
      default:
        exponent = static_cast<std::uint16_t>(1 + engine_() % 0x7FFE);
        break;
    }
    if (exponent == 0) {
      significand &= ~kLead;
    } else {
      significand |= kLead;
    }
    if (engine_() % 64 == 0) return ExtendedReal::FromParts(negative, 0, 0);
    return ExtendedReal::FromParts(negative, exponent, significand);
  }

  std::uint64_t Bits() { return engine_(); }
  std::mt19937_64& Engine() { return engine_; }

 private:
  std::uint64_t Significand() {
    switch (engine_() % 6) {
      case 0:
        return ~std::uint64_t{0} << (engine_() % 64);
      case 1:
        return kLead | (std::uint64_t{1} << (engine_() % 64));
      case 2:  // exactly or nearly halfway at the double position
        return (engine_() & ~std::uint64_t{0x7FF}) | 0x400 | (engine_() % 3 == 0 ? 1 : 0);
      case 3:  // the same at the single position
        return (engine_() & ~std::uint64_t{0xFFFFFFFFFF}) | 0x8000000000 |
               (engine_() % 3 == 0 ? 1 : 0);
      default:
        return engine_();
    }
  }

  // A fixed start value: the same operands on every run.
  std::mt19937_64 engine_{0x4B454C444F31ull};
};

// Operands per comparison: 60000 keeps the whole program within a few
// seconds under the sanitizers. KELDO_SWEEP_OPERATIONS asks for a longer
// sweep of the same sequence, e.g. KELDO_SWEEP_OPERATIONS=10000000.
int OperationCount() {
  if (const char* text = std::getenv("KELDO_SWEEP_OPERATIONS")) {
    const long count = std::strtol(text, nullptr, 10);
    if (count > 0 && count <= std::numeric_limits<int>::max() / 2) {
      return static_cast<int>(count);
    }
  }
  return 60000;
}

const int kOperations = OperationCount();

void ExpectSame(const ExtendedReal& actual, long double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(actual.IsNaN());
  } else {
    EXPECT_EQ(actual, x87::FromLongDouble(expected));
  }
}

TEST_F(DifferentialAgainstX87, MultiplyDivideAddAndRoundToInteger) {
  OperandSource source;
  for (int i = 0; i < kOperations; ++i) {
    const ExtendedReal a = source.Next();
    const ExtendedReal b = source.Next();
    volatile long double la = x87::ToLongDouble(a);
    volatile long double lb = x87::ToLongDouble(b);
    {
      FloatFlags flags;
      const long double expected = la * lb;
      ExpectSame(Multiply(a, b, flags), expected);
      EXPECT_EQ(flags.overflow, std::isinf(expected));
    }
    {
      FloatFlags flags;
      const long double expected = la / lb;
      ExpectSame(Divide(a, b, flags), expected);
      EXPECT_EQ(flags.overflow, std::isinf(expected) && !b.IsZero());
      EXPECT_EQ(flags.zero_divide, b.IsZero() && !a.IsZero());
      EXPECT_EQ(flags.invalid, a.IsZero() && b.IsZero());
    }
    {
      FloatFlags flags;
      const long double expected = la + lb;
      ExpectSame(Add(a, b, flags), expected);
      EXPECT_EQ(flags.overflow, std::isinf(expected));
    }
    ExpectSame(RoundToInteger(a), std::nearbyint(static_cast<long double>(la)));
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands " << ::testing::PrintToString(a) << " "
                    << ::testing::PrintToString(b);
      return;
    }
  }
}

TEST_F(DifferentialAgainstX87, AddOfNearlyCancellingOrDistantOperands) {
  // Opposite signs and exponents 0 to 70 apart: cancellation, and bits
  // shifted out of the smaller operand right below a binade boundary.
  OperandSource source;
  for (int i = 0; i < kOperations; ++i) {
    const ExtendedReal any = source.Next();
    if (any.BiasedExponent() < 80) continue;
    const ExtendedReal a = ExtendedReal::FromParts(
        any.IsNegative(), any.BiasedExponent(),
        source.Bits() % 2 == 0 ? kLead + source.Bits() % 4 : any.Significand());
    const std::uint64_t low_bits = source.Bits() % 4;
    const std::uint64_t significand =
        (source.Bits() % 2 == 0 ? kLead : ~std::uint64_t{0} - 3) + low_bits;
    const auto distance = static_cast<std::uint16_t>(source.Bits() % 71);
    const ExtendedReal b = ExtendedReal::FromParts(
        !a.IsNegative(), static_cast<std::uint16_t>(a.BiasedExponent() - distance), significand);
    volatile long double la = x87::ToLongDouble(a);
    volatile long double lb = x87::ToLongDouble(b);
    FloatFlags flags;
    ExpectSame(Add(a, b, flags), la + lb);
    ExpectSame(Add(b, a, flags), lb + la);
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands " << ::testing::PrintToString(a) << " "
                    << ::testing::PrintToString(b);
      return;
    }
  }
}

TEST_F(DifferentialAgainstX87, RoundingToDoubleAndSingle) {
  OperandSource source;
  for (int i = 0; i < 2 * kOperations; ++i) {
    const ExtendedReal x = source.Next();
    volatile long double lx = x87::ToLongDouble(x);
    const auto expected_double = static_cast<double>(lx);
    const auto expected_single = static_cast<float>(lx);
    bool overflow = false;
    EXPECT_EQ(Bits(x.ToDouble(&overflow)), Bits(expected_double));
    EXPECT_EQ(overflow, std::isinf(expected_double));
    overflow = false;
    EXPECT_EQ(Bits(x.ToSingle(&overflow)), Bits(expected_single));
    EXPECT_EQ(overflow, std::isinf(expected_single));
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands " << ::testing::PrintToString(x);
      return;
    }
  }
}

TEST_F(DifferentialAgainstX87, ScaleByPowerOfTen) {
  OperandSource source;
  for (int i = 0; i < kOperations; ++i) {
    const ExtendedReal x = source.Next();
    const int n = static_cast<int>(source.Bits() % 10239) - 5119;
    FloatFlags flags;
    const long double expected = x87::ScaleByPowerOfTen(x87::ToLongDouble(x), n);
    ExpectSame(ScaleByPowerOfTen(x, n, flags), expected);
    EXPECT_EQ(flags.overflow, std::isinf(expected) && x.IsFinite());
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands " << ::testing::PrintToString(x)
                    << " n=" << n;
      return;
    }
  }
}

TEST_F(DifferentialAgainstX87, FormatRealOfRandomDoubles) {
  OperandSource source;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < kOperations; ++i) {
    double value;
    if (i % 2 == 0) {
      value = std::bit_cast<double>(source.Bits());  // any exponent
    } else {
      // Decimal-looking values in the fixed range, where the 15-digit
      // rounding and the layout matter most.
      value = std::round(unit(source.Engine()) * 1e15) /
              std::pow(10.0, static_cast<double>(source.Bits() % 20));
    }
    EXPECT_EQ(FormatReal(value, '.'), x87::FormatReal(value, '.')) << std::hexfloat << value;
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands " << std::hexfloat << value;
      return;
    }
  }
}

std::string RandomRealText(std::mt19937_64& engine) {
  static const char kAlphabet[] = "0123456789.Ee+- ";
  std::string text;
  const auto pick = [&](std::uint64_t n) { return engine() % n; };
  if (pick(4) == 0) {
    // Any mix of the characters the syntax knows.
    const auto length = 1 + pick(12);
    for (std::uint64_t i = 0; i < length; ++i) text += kAlphabet[pick(16)];
    return text;
  }
  text.append(pick(3), ' ');
  if (pick(3) == 0) text += pick(2) ? '-' : '+';
  const auto digits = pick(24);
  const auto point = pick(digits + 2);
  for (std::uint64_t i = 0; i <= digits; ++i) {
    if (i == point) text += '.';
    if (i < digits) text += static_cast<char>('0' + pick(10));
  }
  if (pick(3) != 0) {
    text += pick(2) ? 'E' : 'e';
    if (pick(2)) text += pick(2) ? '-' : '+';
    const std::uint64_t magnitude = pick(4) == 0 ? pick(5000) : pick(400);
    text += std::to_string(magnitude);
  }
  text.append(pick(3), ' ');
  return text;
}

TEST_F(DifferentialAgainstX87, ParseRealOfRandomTexts) {
  OperandSource source;
  for (int i = 0; i < kOperations; ++i) {
    const std::string text = RandomRealText(source.Engine());
    const std::optional<long double> expected = x87::ParseReal(text, '.');
    try {
      const ExtendedReal value = ParseReal(text, '.');
      EXPECT_TRUE(expected.has_value());
      if (expected) {
        EXPECT_EQ(value, x87::FromLongDouble(*expected));
      }
    } catch (const EConvertError&) {
      EXPECT_FALSE(expected.has_value());
    }
    if (HasFailure()) {
      ADD_FAILURE() << "at operation " << i << ", operands "
                    << "'" << text << "'";
      return;
    }
  }
}

#else

TEST(DifferentialAgainstX87, NeedsAn80BitLongDouble) {
  GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
               << " significand bits here, not 64";
}

#endif

}  // namespace
}  // namespace keldo
