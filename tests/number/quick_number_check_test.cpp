#include "keldo/number/quick_number_check.hpp"
#include "keldo/number/element_field_check_impl.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/number/parse_real.hpp"

namespace keldo {
namespace {

using namespace std::string_literals;

struct QuickCase {
  std::string text;
  int max_power;
  bool sure;
};

TEST(SurelyPasses, AnswersTrueOnlyForPlainNumbersWellInRange) {
  const QuickCase cases[] = {
      {" 0.1234567890E+01", 38, true},
      {"-0.9876543210E-07", 38, true},
      {"   1.5   ", 38, true},
      {"0", 38, true},
      {"0.0000000000E+99", 38, true},    // zero, whatever its exponent
      {" 0.9999999999E+38", 38, true},   // below 10^38
      {" 0.1000000000E+39", 38, false},  // 10^38 itself: left to the full check
      {" 0.1000000000E+40", 38, false},  // may overflow: full check
      {"          1.E+39 ", 38, false},
      {"2450449.5", 308, true},
      {"    1E309", 308, false},
      {" 0.1000000000E-50", 38, true},
      {"1E999", 38, false},
      {"1E-999", 38, true},
      {"1E0001", 38, false},  // four exponent digits: full check
      {".", 38, false},
      {"1e", 38, false},
      {" 0.12 45E+01", 38, false},
      {" 0.1234567890D+01", 38, false},
      {"", 38, false},
      {"   ", 38, false},
      {"+-1", 38, false},
      {"1..2", 38, false},
  };
  for (const QuickCase& c : cases) {
    EXPECT_EQ(SurelyPasses(c.text, c.max_power), c.sure) << "'" << c.text << "'";
  }
}

// Whatever the text, a sure answer must agree with the full check.
TEST(SurelyPasses, NeverVouchesForATextTheFullCheckRejects) {
  std::mt19937 generator(20260101u);  // fixed: the same texts on every run
  const std::string pieces[] = {" ", "+", "-",  ".",  "E",  "e",   "D",   "0",   "1",
                                "5", "9", "00", "38", "39", "300", "309", "999", "x"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 8);
  int sure = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    for (int i = length(generator); i > 0; --i) text += pieces[pick(generator)];
    for (int max_power : {38, 308}) {
      if (!SurelyPasses(text, max_power)) continue;
      ++sure;
      bool overflow = false;
      try {
        const ExtendedReal value = ParseReal(text, '.');
        if (max_power == 38) {
          static_cast<void>(value.ToSingle(&overflow));
        } else {
          static_cast<void>(value.ToDouble(&overflow));
        }
      } catch (const EConvertError&) {
        ADD_FAILURE() << "vouched for a rejected text '" << text << "'";
      }
      EXPECT_FALSE(overflow) << "vouched for an overflowing text '" << text << "'";
    }
  }
  EXPECT_GT(sure, 1000);  // the generator does reach the sure answers
}

// More digits than the accumulation holds exactly: left to the full check,
// which rejects this one (its digits alone pass the extended range).
TEST(SurelyPasses, LeavesTextsWithMoreThan19SignificantDigitsToTheFullCheck) {
  const std::string overflowing = std::string(4940, '1') + "." + std::string(4940, '1');
  EXPECT_FALSE(SurelyPasses(overflowing, 38));
  EXPECT_THROW(ParseReal(overflowing, '.'), EConvertError);
  EXPECT_TRUE(SurelyPasses("1234567890123456789", 38));
  EXPECT_FALSE(SurelyPasses("12345678901234567890", 38));
}

struct FieldCase {
  std::string field;
  bool sure;
  std::size_t letter;
};

TEST(SurelyPassesWithD, FindsTheExponentLetterInTheSamePass) {
  constexpr std::size_t npos = std::string::npos;
  const FieldCase cases[] = {
      {" 0.1234567890D+01", true, 13},
      {"-0.1234567890E-07", true, 13},
      {" 0.1234567890e+01", true, 13},
      {"     .5D0        ", true, 7},
      {"           1.5   ", true, npos},
      {" 0.9999999999D+38", true, 13},
      {" 0.1000000000D+39", false, npos},  // 10^38: the full check decides
      {" 0.1234567890d+01", false, npos},  // lower-case d is no exponent
      {" 0.12D4567890D+01", false, npos},  // a "D" before the exponent
      {" 0.1234567890D+0D", false, npos},
      {"D0.1234567890E+01", false, npos},
      {" 0.10000"s + '\0' + "000D+01 ", false, npos},
      {std::string(17, ' '), false, npos},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE("'" + c.field + "'");
    std::size_t letter = 0;
    EXPECT_EQ(SurelyPassesWithD(c.field, 38, letter), c.sure);
    EXPECT_EQ(letter, c.letter);
    if (!c.sure) continue;
    // The same answer as for the field once its "D" is an "E".
    std::string with_e = c.field;
    if (letter != npos && with_e[letter] == 'D') with_e[letter] = 'E';
    EXPECT_TRUE(SurelyPasses(with_e, 38));
  }
}

template <std::size_t N>
std::array<char, N> Field(std::string_view text) {
  std::array<char, N> field{};
  EXPECT_EQ(text.size(), N) << text;
  std::copy_n(text.data(), std::min(N, text.size()), field.data());
  return field;
}

// The stateless answer for `field`, and its exponent letter's offset.
template <std::size_t N>
std::pair<bool, std::size_t> Stateless(const std::array<char, N>& field) {
  std::size_t letter = 0;
  const bool sure = SurelyPassesWithD(std::string_view(field.data(), N), 38, letter);
  return {sure, letter};
}

template <std::size_t N>
std::pair<bool, std::size_t> Remembering(ElementFieldCheck& check,
                                         const std::array<char, N>& field) {
  std::size_t letter = 0;
  const bool sure = check.SurelyPasses(field, 38, letter);
  return {sure, letter};
}

struct LayoutCase {
  const char* name;
  std::vector<std::string> fields;  // each checked in turn by one checker
};

// A field in the layout of one that passed before gets the answer its own
// digits give: the remembered layout bounds the value only from above.
TEST(ElementFieldCheck, AnswersAsTheStatelessCheckForFieldsOfAKnownLayout) {
  const LayoutCase cases[] = {
      {"an exponent beyond the bound", {" 0.1234567890D+05", " 0.1000000000D+39"}},
      {"beyond the layout's bound, within the value's",
       {" 0.1234567890E-05", " 0.1234567890E+38", " 0.0123456789E+39"}},
      {"a zero with a large exponent", {" 0.1234567890E+05", " 0.0000000000E+99"}},
      {"the exponent's sign and letter vary",
       {"-0.1234567890D+05", "-0.9999999999e-99", "-0.9999999999E+37", "-0.9999999999D+38"}},
      {"no exponent", {"     12345.67    ", "     99999.99    ", "     00000.00    "}},
      {"one and three exponent digits",
       {"    0.12345E+1   ", "    0.12345E+9   ", "   0.1234E+123   ", "   0.1234E-999   ",
        "   0.1234E+037   "}},
      {"more layouts than places",
       {" 0.1E+01         ", "  0.1E+01        ", "   0.1E+01       ", "    0.1E+01      ",
        "     0.1E+01     ", " 0.9E+99         ", "     0.9E+99     "}},
      {"a layout that passed is not a layout that fails",
       {" 0.1234567890D+05", " 0.1234567890D+0D", " 0.12345678.0D+05", "-0.1234567890D+05"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFieldCheck check;
    for (const std::string& text : c.fields) {
      SCOPED_TRACE("'" + text + "'");
      const auto field = Field<17>(text);
      EXPECT_EQ(Remembering(check, field), Stateless(field));
    }
  }
}

// More layouts than a file keeps, and than it learns: forty, each twice,
// within the bound and then past it, then the first ones again. Each
// field gets its own answer, whichever layouts were kept or replaced.
TEST(ElementFieldCheck, AnswersAsTheStatelessCheckPastTheLayoutsAFileKeeps) {
  std::vector<std::string> layouts;
  for (std::size_t digits = 1; digits <= 8; ++digits) {
    for (std::size_t blanks = 0; blanks < 5; ++blanks) {
      layouts.push_back(std::string(blanks, ' ') + "0." + std::string(digits, '7') + "E+");
    }
  }
  ElementFieldCheck check;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& layout : layouts) {
      for (const char* exponent : {"01", "99", "38", "37"}) {
        std::string text = layout + exponent;
        text.resize(17, ' ');
        SCOPED_TRACE("'" + text + "' in round " + std::to_string(round));
        const auto field = Field<17>(text);
        EXPECT_EQ(Remembering(check, field), Stateless(field));
      }
    }
  }
}

// Only a layout of at most 19 digits in all is remembered: a layout with more
// digits bounds the significant ones by nothing the check may rely on.
TEST(ElementFieldCheck, RemembersNoLayoutOfMoreThanNineteenDigits) {
  ElementFieldCheck check;
  const auto few_significant = Field<24>("0000000000000000001.5E01");
  const auto many_significant = Field<24>("9999999999999999999.9E01");
  EXPECT_EQ(Remembering(check, few_significant), std::make_pair(true, std::size_t{21}));
  EXPECT_EQ(Remembering(check, many_significant), std::make_pair(false, std::string::npos));
}

// A seeded sweep: fields drawn from a few layouts with random digits, signs,
// letters and exponents, and now and then a byte replaced by one of the
// grammar's own characters, so that layouts repeat, change and break.
TEST(ElementFieldCheck, AgreesWithTheStatelessCheckOverARandomSweep) {
  std::mt19937_64 random(20261220);
  const std::string layouts[] = {"s0.ddddddddddLsdd", "sd.ddddddddddLsdd", "    sddd.ddLsd   ",
                                 "  s.ddddddddL-ddd", "       sdddd.dddd", "sdddddddddddddddd"};
  const std::string digits = "0123456789";
  const std::string signs = " +-";
  const std::string letters = "EeDd";
  const std::string noise = " +-.EeDd09x";
  const auto pick = [&](const std::string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  ElementFieldCheck check;
  int sure = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string text = layouts[std::uniform_int_distribution<std::size_t>(0, 5)(random)];
    for (char& c : text) {
      if (c == 'd') c = pick(digits);
      if (c == 's') c = pick(signs);
      if (c == 'L') c = pick(letters);
    }
    // Small exponents most of the time, so that fields also pass.
    if (random() % 2 == 0 && text[13] != ' ') text[15] = '0';
    if (random() % 8 == 0) text[random() % text.size()] = pick(noise);
    const auto field = Field<17>(text);
    const auto expected = Stateless(field);
    ASSERT_EQ(Remembering(check, field), expected) << "'" << text << "'";
    sure += expected.first ? 1 : 0;
  }
  // Both answers were met often.
  EXPECT_GT(sure, 20000);
  EXPECT_LT(sure, 180000);
}

}  // namespace
}  // namespace keldo
