// FormatReal: zero of either sign, the fixed form from 0.0001 up to 10^15
// and the scientific form beyond, the 15-digit rounding (half up on the 18
// digits, a carry into a new digit, ties made by the 64-bit significand),
// the digit estimate corrected downwards, the largest, smallest and
// denormal doubles, infinities and NaNs, and the decimal mark read at each
// call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "keldo/number/decimal_mark.hpp"
#include "keldo/number/format_real.hpp"

namespace keldo {
namespace {

class FormatRealTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalMark('.'); }
  void TearDown() override { SetDecimalMark('.'); }
};

TEST_F(FormatRealTest, GivesAtMostFifteenDigitsInFixedOrScientificForm) {
  volatile double tenth = 0.1;  // keeps 0.1 + 0.2 a run-time double sum
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {0.5, "0.5"},
      {100.0, "100"},
      {0.1, "0.1"},
      {tenth + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {12345.678, "12345.678"},
      {123456.78901234567, "123456.789012346"},
      {9.999999999999998, "10"},
      {99999.99999999999, "100000"},
      {0.0001, "0.0001"},
      {-0.000123, "-0.000123"},
      {0.00012345678901234567, "0.000123456789012346"},
      {0.00009999999999999999, "0.0001"},
      {9.99E-5, "9.99E-5"},
      {1E-5, "1E-5"},
      {1.5E-7, "1.5E-7"},
      {-1.25E-10, "-1.25E-10"},
      {1E14, "100000000000000"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.375, "999999999999999"},
      {999999999999999.625, "1E15"},
      {1E15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1234567890123445.0, "1.23456789012345E15"},  // half up on the digits
      {1234567890123444.0, "1.23456789012344E15"},
      {1E21, "1E21"},
      {1E100, "1E100"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
      // The scaled value is rounded onto ...499.5 by the 64-bit significand
      // and the tie goes to the even ...500, so the 16th digit is a 5.
      {7555.152946770565, "7555.15294677057"},
      // The digit estimate is one too large here and is corrected.
      {std::ldexp(1.0, -681), "9.96719495109757E-206"},
      {std::ldexp(1.0, -877), "9.9241610332961E-265"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal(c.value), c.text) << std::hexfloat << c.value;
  }
}

TEST_F(FormatRealTest, UsesTheDecimalMarkReadAtTheCall) {
  SetDecimalMark(',');
  EXPECT_EQ(FormatReal(0.5), "0,5");
  EXPECT_EQ(FormatReal(12345.678), "12345,678");
  EXPECT_EQ(FormatReal(-1.25E-10), "-1,25E-10");
  EXPECT_EQ(FormatReal(100.0), "100");
  EXPECT_EQ(FormatReal(0.5, '.'), "0.5");
  SetDecimalMark('.');
  EXPECT_EQ(FormatReal(0.5), "0.5");
  EXPECT_EQ(FormatReal(0.5, ','), "0,5");
}

}  // namespace
}  // namespace keldo
