// ScanRealSyntax: what the one scan of a real-number text reports. The runs
// of spaces and digits are measured eight bytes at a time, so the cases put
// runs across and against those boundaries, and bytes next to the digits
// ("/", ":") and to the space ("\x1F", "!") and with the high bit set.
#include "keldo/number/real_syntax.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace keldo {
namespace {

using namespace std::string_literals;

struct SyntaxCase {
  std::string text;
  bool accepted;
  bool negative = false;
  std::string integer = "";
  std::string fraction = "";
  std::size_t letter = std::string::npos;
  int exponent_digits = 0;
  int exponent = 0;
};

TEST(ScanRealSyntax, ReportsSignDigitsAndExponent) {
  constexpr std::size_t npos = std::string::npos;
  const SyntaxCase cases[] = {
      {" 0.9376512004E+04", true, false, "0", "9376512004", 13, 2, 4},
      {"-0.2452953616E-04", true, true, "0", "2452953616", 13, 2, -4},
      {"12345678901234567", true, false, "12345678901234567"},
      {"1234567.", true, false, "1234567"},
      {"12345678.", true, false, "12345678"},
      {"123456789.", true, false, "123456789"},
      {".12345678", true, false, "", "12345678"},
      {"        5", true, false, "5"},  // nine bytes, eight spaces
      {"       5 ", true, false, "5"},
      {"5        ", true, false, "5"},
      {"               +5", true, false, "5"},
      {".", true},
      {"   .   ", true},
      {"1E", true, false, "1", "", 1, 0, 0},
      {"1e-", true, false, "1", "", 1, 0, 0},
      {"1E4999", true, false, "1", "", 1, 4, 4999},
      {"1E00600", true, false, "1", "", 1, 5, 600},
      {"1E5000", false},    // its last "0" is left over
      {"1234567/", false},  // "/" and ":" stand next to the digits
      {"12345678:", false},
      {"1234567\xB0", false},  // "0" with the high bit set
      {"\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0"
       "1",
       false},  // spaces with the high bit set
      {"       \x1F"
       "1",
       false},
      {"        !1", false},
      {"12345678 9", false},
      {"1.5D+03", false},
      {"E5", false},
      {"", false},
      {"        ", false},
      {"+", false},
      {"--1", false},
      {"1\t", false},
      {"1"s + '\0', false},
      // Digits up to the last byte of texts around the 63 bytes that are
      // scanned from masks.
      {"." + std::string(62, '1'), true, false, "", std::string(62, '1')},
      {"." + std::string(63, '1'), true, false, "", std::string(63, '1')},
      {std::string(64, '1'), true, false, std::string(64, '1')},
      {std::string(65, ' ') + "1", true, false, "1"},
  };
  for (const SyntaxCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const RealSyntax syntax = ScanRealSyntax(c.text, '.');
    ASSERT_EQ(syntax.accepted, c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(syntax.negative, c.negative);
    EXPECT_EQ(syntax.integer_digits, c.integer);
    EXPECT_EQ(syntax.fraction_digits, c.fraction);
    EXPECT_EQ(syntax.exponent_letter, c.letter == npos ? npos : c.letter);
    EXPECT_EQ(syntax.exponent_digits, c.exponent_digits);
    EXPECT_EQ(syntax.exponent, c.exponent);
  }
}

TEST(ScanRealSyntax, TakesDOnlyWhereAsked) {
  EXPECT_FALSE(ScanRealSyntax("-0.2452953616D+04", '.').accepted);
  const RealSyntax syntax = ScanRealSyntax("-0.2452953616D+04", '.', ExponentLetters::kEOrD);
  EXPECT_TRUE(syntax.accepted);
  EXPECT_EQ(syntax.exponent_letter, 13u);
  EXPECT_EQ(syntax.exponent, 4);
  // Only as the exponent letter, and never a lower-case d.
  EXPECT_FALSE(ScanRealSyntax("0.1D+01D", '.', ExponentLetters::kEOrD).accepted);
  EXPECT_FALSE(ScanRealSyntax("D1", '.', ExponentLetters::kEOrD).accepted);
  EXPECT_FALSE(ScanRealSyntax("0.1d+01", '.', ExponentLetters::kEOrD).accepted);
}

TEST(ScanRealSyntax, UsesTheDecimalMarkGiven) {
  EXPECT_EQ(ScanRealSyntax("12345678,5", ',').fraction_digits, "5");
  EXPECT_FALSE(ScanRealSyntax("12345678.5", ',').accepted);
}

}  // namespace
}  // namespace keldo
