// ParseReal: the forms it accepts (blanks around the number, a sign, a lone
// decimal mark, an exponent without digits, text after a NUL ignored), each
// with the nearest extended real, the double it rounds to and the text
// FormatReal makes of that double; long digit strings, values beyond the
// double range, the texts it rejects quoted whole in the message, and the
// decimal mark read at each call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "extended_testing.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/decimal_mark.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"

namespace keldo {
namespace {

using namespace std::string_view_literals;

// The extended reals nearest to the values, computed exactly with rational
// arithmetic: sign, biased exponent, significand.
const ExtendedReal kOneTenth = Extended(false, 0x3FFB, 0xCCCCCCCCCCCCCCCD);
const ExtendedReal k1_2345678 = Extended(false, 0x3FFF, 0x9E065152D8EAE841);
const ExtendedReal kMinus1_5Em7 = Extended(true, 0x3FE8, 0xA10FAFA06C1BB20D);
const ExtendedReal kFive = Extended(false, 0x4001, 0xA000000000000000);
const ExtendedReal kHalf = Extended(false, 0x3FFE, 0x8000000000000000);
const ExtendedReal kOne = Extended(false, 0x3FFF, 0x8000000000000000);
const ExtendedReal kOneEm5 = Extended(false, 0x3FEE, 0xA7C5AC471B478423);
const ExtendedReal k9_82Em6 = Extended(false, 0x3FEE, 0xA4C0942F4C73CC00);
const ExtendedReal k0_1234567890123456789 = Extended(false, 0x3FFB, 0xFCD6E9BA37B2F8E2);
const ExtendedReal kZero = Extended(false, 0, 0);
const ExtendedReal kNegativeZero = Extended(true, 0, 0);

class ParseRealTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalMark('.'); }
  void TearDown() override { SetDecimalMark('.'); }
};

TEST_F(ParseRealTest, GivesTheNearestExtendedReal) {
  const struct {
    std::string_view text;
    ExtendedReal value;
    const char* formatted;  // FormatReal of the value rounded to double
  } cases[] = {
      {"0.1", kOneTenth, "0.1"},
      {"  0.12345678E+01  ", k1_2345678, "1.2345678"},
      {" -1.5e-7", kMinus1_5Em7, "-1.5E-7"},
      {"+5", kFive, "5"},
      {"5.", kFive, "5"},
      {".5", kHalf, "0.5"},
      {"-.5", kHalf.Negated(), "-0.5"},
      {".", kZero, "0"},
      {" . ", kZero, "0"},
      {".E5", kZero, "0"},
      {"-0", kNegativeZero, "0"},
      {"-.", kNegativeZero, "0"},
      {"1E", kOne, "1"},
      {"1e+", kOne, "1"},
      {"1E-", kOne, "1"},
      {"1E-005", kOneEm5, "1E-5"},
      {"98.2E-7", k9_82Em6, "9.82E-6"},
      {"0.1234567890123456789", k0_1234567890123456789, "0.123456789012346"},
      {"1E-4999", kZero, "0"},
      // Parsing stops at the first NUL.
      {"0.5\0garbage"sv, kHalf, "0.5"},
      {"-0.5 \0 x"sv, kHalf.Negated(), "-0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const ExtendedReal value = ParseReal(c.text);
    EXPECT_EQ(value, c.value);
    bool overflow = false;
    EXPECT_EQ(FormatReal(value.ToDouble(&overflow)), c.formatted);
    EXPECT_FALSE(overflow);
  }
}

TEST_F(ParseRealTest, RoundsToDoubleOnceFromTheExtendedValue) {
  // 98.2E-7 rounds to one unit in the last place above the double nearest to
  // 9.82E-6 (the extended value lies just above a double halfway point).
  bool overflow = false;
  const double value = ParseReal("98.2E-7").ToDouble(&overflow);
  EXPECT_EQ(Bits(value), Bits(9.82E-6) + 1);
}

TEST_F(ParseRealTest, KeepsLongDigitStringsWithinTheRoundedSteps) {
  // More than 19 significant digits: the accumulation rounds; the double is
  // the one nearest to the exact value here.
  bool overflow = false;
  const ExtendedReal value = ParseReal("12345678901234567890123");
  EXPECT_EQ(Bits(value.ToDouble(&overflow)), Bits(1.2345678901234568E22));
  EXPECT_EQ(FormatReal(value.ToDouble(&overflow)), "1.23456789012346E22");
  EXPECT_FALSE(overflow);
}

TEST_F(ParseRealTest, ValuesBeyondDoubleStayInTheExtendedRange) {
  for (const std::string_view text : {"1E0600"sv, "1E00600"sv, "1E4932"sv}) {
    SCOPED_TRACE(std::string(text));
    const ExtendedReal value = ParseReal(text);
    EXPECT_TRUE(value.IsFinite());
    bool overflow = false;
    EXPECT_TRUE(std::isinf(value.ToDouble(&overflow)));
    EXPECT_TRUE(overflow);
  }
  // Both spellings of 1E600 are the same rounded product.
  EXPECT_EQ(ParseReal("1E0600"), ParseReal("1E00600"));
  // 1E4932 lies below the largest extended real, about 1.18973E4932.
  EXPECT_EQ(ParseReal("1E4932").BiasedExponent(), 0x7FFE);
}

TEST_F(ParseRealTest, RejectsSyntaxAndRangeQuotingTheWholeText) {
  const std::string_view cases[] = {
      "1E4933",
      "1E4999",
      "1E5000",
      "1E6000",
      "1E-5000",
      "1.5D+03",
      "E5",
      "1,5",
      "1 000",
      "1.2.3",
      "--1",
      "- 1",
      "+-1",
      "0x10",
      "$10",
      "INF",
      "NAN",
      "inf",
      "nan",
      "",
      "   ",
      "+",
      "-",
      "e",
      "-E1",
      "1E+-1",
      "1EE1",
      "\t1",
      "1\t",
      "1\r",
      "\0"
      "1"sv,
      " \0"
      "1"sv,
  };
  for (const std::string_view text : cases) {
    try {
      ParseReal(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST_F(ParseRealTest, RejectsAnIntegerPartBeyondTheExtendedRange) {
  // 5000 digits: the accumulated integer overflows before any scaling.
  const std::string text(5000, '9');
  EXPECT_THROW(ParseReal(text), EConvertError);
  // 4932 digits stay finite (below 1.18973E4932).
  EXPECT_TRUE(ParseReal(std::string(4932, '9')).IsFinite());
}

TEST_F(ParseRealTest, UsesTheDecimalMarkReadAtTheCall) {
  SetDecimalMark(',');
  EXPECT_EQ(ParseReal("0,5"), kHalf);
  EXPECT_THROW(ParseReal("0.5"), EConvertError);
  EXPECT_EQ(ParseReal("0.5", '.'), kHalf);
  SetDecimalMark('.');
  EXPECT_EQ(ParseReal("0.5"), kHalf);
  EXPECT_THROW(ParseReal("0,5"), EConvertError);
  EXPECT_EQ(ParseReal("0,5", ','), kHalf);
}

TEST_F(ParseRealTest, ManyFractionDigitsScaleToZeroOrTheirValue) {
  // 6000 zeros after the point and then a digit: the scale is below -5120.
  const std::string tiny = "0." + std::string(6000, '0') + "1";
  EXPECT_EQ(ParseReal(tiny), kZero);
  EXPECT_EQ(ParseReal("-" + tiny), kNegativeZero);
  // Leading zeros of the fraction cost nothing while the scale stays in range.
  EXPECT_EQ(ParseReal("0.0000000000000000000000000000001E+30"), kOneTenth);
}

}  // namespace
}  // namespace keldo
