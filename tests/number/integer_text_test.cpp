// FormatInteger and ParseInteger: sign and digits out; decimal and the
// three hexadecimal forms in, up to the 32-bit bounds, text after a NUL
// ignored; every other text rejected, quoted whole in the message.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "keldo/errors.hpp"
#include "keldo/number/integer_text.hpp"

namespace keldo {
namespace {

using namespace std::string_view_literals;

// The minimum has no positive counterpart in 32 bits: its magnitude, 2147483648, is one above the
// maximum, so digits cannot be had by simply negating the value.
TEST(FormatInteger, GivesSignAndDigitsOnly) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {2147483647, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatInteger(c.value), c.text) << c.value;
  }
}

// Hexadecimal digits give the 32-bit pattern, so $FFFFFFFF is -1, while decimal text keeps to the
// signed range. Leading zeros do not count towards the width: $000000001 has nine digits and is 1.
TEST(ParseInteger, AcceptsDecimalAndHexadecimalForms) {
  // The NUL row is split into two literals because "\034" would be one octal escape; its sv suffix
  // keeps the length beyond the NUL.
  const struct {
    std::string_view text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"00", 0},
      {"-0", 0},
      {"123", 123},
      {"-123", -123},
      {"+7", 7},
      {"  42", 42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-0000000000002147483648", std::numeric_limits<std::int32_t>::min()},
      {"$1F", 31},
      {"$1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"$000000001", 1},
      {"$7fffffff", 2147483647},
      // Only the part before a NUL counts.
      {"12\0"
       "34"sv,
       12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
  }
}

// $100000000 needs 33 bits; a sign goes only with decimal digits, and blanks only in front. A
// leading NUL leaves nothing to parse, as with the empty text.
TEST(ParseInteger, RejectsEverythingElseQuotingTheWholeText) {
  const std::string_view cases[] = {
      "2147483648",
      "-2147483649",
      "21474836470",
      "99999999999999999999999",
      "$100000000",
      "$0000000100000000",
      "-$10",
      "+0x10",
      "$",
      "x",
      "0x",
      "0X",
      "-x1",
      "42 ",
      "\t5",
      "5\r",
      "",
      " ",
      "-",
      "+",
      "+-1",
      "--1",
      "- 1",
      "1.0",
      "1e3",
      "1,000",
      "12a",
      "$1G",
      "0x1g",
      "\0"
      "5"sv,
      "\0"sv,
  };
  for (const std::string_view text : cases) {
    try {
      // The result is dropped: returning at all is the failure.
      ParseInteger(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
      // Built from the view's full length, so the expected message includes the NUL and what
      // follows it.
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace keldo
