#include "keldo/number/element_field_check.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/number/element_field_check_impl.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/number/quick_number_check.hpp"

namespace keldo {
namespace {

using byte_vector::NativeBytes;
using byte_vector::ScalarBytes;
using Field = std::array<char, 17>;

constexpr int kSingleBound = 38;

Field MakeField(std::string_view text) {
  Field field{};
  EXPECT_EQ(text.size(), field.size()) << text;
  for (std::size_t i = 0; i < field.size() && i < text.size(); ++i) field[i] = text[i];
  return field;
}

// The classes of a byte, written out from the grammar's words.
std::uint8_t GrammarClass(unsigned char b, bool d_is_letter) {
  using namespace real_syntax_detail;
  if (b >= '0' && b <= '9') return kDigitClass;
  if (b == ' ') return kSpaceClass;
  if (b == '+' || b == '-') return kSignClass;
  if (b == '.') return kMarkClass;
  if (b == 'E' || b == 'e' || (b == 'D' && d_is_letter)) return kLetterClass;
  return 0;
}

// The tables the check is made from, recomputed byte by byte.
TEST(ElementFieldTables, AreTheGrammarsClassesOfEveryByte) {
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(element_field_detail::kClassTableE[b],
              GrammarClass(static_cast<unsigned char>(b), false));
    EXPECT_EQ(element_field_detail::kClassTableEOrD[b],
              GrammarClass(static_cast<unsigned char>(b), true));
  }
}

TEST(ElementFieldTables, EachLaneAcceptsExactlyTheBytesOfItsClasses) {
  using namespace real_syntax_detail;
  const std::uint8_t sets[] = {kDigitClass, kSpaceClass,  kSignClass,
                               kMarkClass,  kLetterClass, kSpaceClass | kSignClass};
  for (const bool d_is_letter : {false, true}) {
    const auto& lanes =
        d_is_letter ? element_field_detail::kLaneBytesEOrD : element_field_detail::kLaneBytesE;
    for (const std::uint8_t set : sets) {
      SCOPED_TRACE(std::to_string(set) + (d_is_letter ? " with D" : ""));
      const element_field_detail::LaneBytes& lane = lanes[set];
      ASSERT_TRUE(lane.usable);
      for (unsigned b = 0; b < 256; ++b) {
        const bool accepted = (b >= lane.low && b <= lane.high) || b == lane.one || b == lane.two;
        EXPECT_EQ(accepted, (GrammarClass(static_cast<unsigned char>(b), d_is_letter) & set) != 0)
            << b;
      }
    }
  }
}

// The fast lanes of a run take the same bytes less "+" before the number
// (where a space and a sign may stand), as one range and one more byte.
TEST(ElementFieldTables, EachFastLaneAcceptsItsClassesBytesLessAPlusBeforeTheNumber) {
  using namespace real_syntax_detail;
  const std::uint8_t sets[] = {kDigitClass, kSpaceClass,  kSignClass,
                               kMarkClass,  kLetterClass, kSpaceClass | kSignClass};
  for (const bool d_is_letter : {false, true}) {
    const auto& lanes = d_is_letter ? element_field_detail::kFastLaneBytesEOrD
                                    : element_field_detail::kFastLaneBytesE;
    for (const std::uint8_t set : sets) {
      SCOPED_TRACE(std::to_string(set) + (d_is_letter ? " with D" : ""));
      const element_field_detail::LaneBytes& lane = lanes[set];
      ASSERT_TRUE(lane.usable);
      EXPECT_EQ(lane.two, lane.low);
      const bool before_number = set == (kSpaceClass | kSignClass);
      for (unsigned b = 0; b < 256; ++b) {
        const bool accepted = (b >= lane.low && b <= lane.high) || b == lane.one;
        const bool of_set = (GrammarClass(static_cast<unsigned char>(b), d_is_letter) & set) != 0;
        EXPECT_EQ(accepted, of_set && !(before_number && b == '+')) << b;
      }
    }
  }
}

// The full check of a coefficient field: its first "D" made "E", then
// ParseReal and the rounding to single.
bool FullCheckPasses(std::string text) {
  if (text.find('\0') != std::string::npos) return false;
  const std::size_t d = text.find('D');
  if (d != std::string::npos) text[d] = 'E';
  try {
    bool overflow = false;
    static_cast<void>(ParseReal(text, '.').ToSingle(&overflow));
    return !overflow;
  } catch (const EConvertError&) {
    return false;
  }
}

// `base` with a byte of each class (and of none) at each offset in turn.
void AddEveryByteAtEveryOffset(const std::string& base, std::vector<std::string>& fields) {
  const char bytes[] = {'0', '5', '7', '9', ' ',  '+', '-',  '.',
                        'E', 'e', 'D', 'd', '\0', 'x', '\t', '\xFF'};
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (const char b : bytes) {
      std::string text = base;
      text[at] = b;
      fields.push_back(text);
    }
  }
}

// Fields at the edges of what the check decides, each a variation of a
// field in a common layout.
std::vector<std::string> EdgeFields() {
  std::vector<std::string> fields;
  const auto pad = [](std::string text) {
    text.resize(17, ' ');
    return text;
  };
  // Exponents around the bound, of one to four digits, with every letter
  // and sign, leading zeros included.
  const char* letters[] = {"E", "e", "D", "d"};
  const char* signs[] = {"", "+", "-"};
  const char* mantissas[] = {" 0.1234567890", "-9.9999999999", " 12.345678901",
                             " 0.0000000000", "123.45678",     "1."};
  for (const char* mantissa : mantissas) {
    for (const char* letter : letters) {
      for (const char* sign : signs) {
        for (const char* exponent : {"", "0", "9", "00", "35", "36", "37", "38", "39", "40", "99",
                                     "036", "037", "038", "039", "999", "0037", "0038", "4999"}) {
          fields.push_back(pad(std::string(mantissa) + letter + sign + exponent));
        }
      }
    }
  }
  // Bytes of every class at every offset of a common field.
  AddEveryByteAtEveryOffset(" 0.1234567890D+05", fields);
  // Blanks inside, and the number moved within the field.
  fields.push_back(" 0.12345 7890D+05");
  fields.push_back(" 0.1234567890D +5");
  fields.push_back(" - 0.123456789D+5");
  fields.push_back("0.1234567890D+05 ");
  fields.push_back("   .1234567E+05  ");
  fields.push_back("  +.1234567E+05  ");
  fields.push_back(std::string(17, ' '));
  return fields;
}

// Each field checked by the vector and the scalar check, each warmed up on
// the common layouts first (so that the remembered-layout path decides), and
// by the stateless check: the same answer and letter from all three, and
// the full check passes wherever they vouch.
TEST(ElementFieldCheck, VectorScalarAndFullChecksAgreeAtTheEdges) {
  const std::vector<std::string> fields = EdgeFields();
  int sure = 0;
  for (const std::string& text : fields) {
    SCOPED_TRACE("'" + text + "'");
    const Field field = MakeField(text);
    ElementFieldCheck vector_check;
    ElementFieldCheck scalar_check;
    for (const char* warm : {" 0.1234567890D+05", "-0.1234567890E-05"}) {
      std::size_t ignored = 0;
      vector_check.SurelyPassesUsing<NativeBytes>(MakeField(warm), kSingleBound, ignored);
      scalar_check.SurelyPassesUsing<ScalarBytes>(MakeField(warm), kSingleBound, ignored);
    }
    std::size_t stateless_letter = 0;
    std::size_t vector_letter = 0;
    std::size_t scalar_letter = 0;
    const bool stateless = SurelyPassesWithD(text, kSingleBound, stateless_letter);
    const bool vector =
        vector_check.SurelyPassesUsing<NativeBytes>(field, kSingleBound, vector_letter);
    const bool scalar =
        scalar_check.SurelyPassesUsing<ScalarBytes>(field, kSingleBound, scalar_letter);
    EXPECT_EQ(vector, stateless);
    EXPECT_EQ(scalar, stateless);
    EXPECT_EQ(vector_letter, stateless_letter);
    EXPECT_EQ(scalar_letter, stateless_letter);
    if (stateless) {
      ++sure;
      EXPECT_TRUE(FullCheckPasses(text));
    }
  }
  EXPECT_GT(sure, 200);  // the sweep reaches both answers
  EXPECT_LT(sure, static_cast<int>(fields.size()) - 200);
}

// A t0 field inside a record, loaded with the bytes that follow it: the
// same answers as on the field alone, whatever follows.
TEST(ElementFieldCheck, AFieldInsideARecordIsJudgedOnItsOwnBytes) {
  constexpr std::size_t kT0 = 9;
  const auto pad = [](std::string text) {
    text.resize(kT0, ' ');
    return text;
  };
  std::vector<std::string> fields = {"12449718.", "2449718.5", "   1.E+05", "1.0E+308 ",
                                     "1.0E+309 ", "-1.0e-99 ", "12.3 4567", "         "};
  for (const std::string& edge : EdgeFields()) fields.push_back(pad(edge.substr(0, kT0)));
  const char followers[] = {'0', ' ', '+', '-', '.', 'E', 'D', '\0', 'x', '\xFF'};
  for (const std::string& text : fields) {
    for (const char follower : followers) {
      SCOPED_TRACE("'" + text + "' then '" + std::string(1, follower) + "'");
      std::array<char, kT0> alone{};
      text.copy(alone.data(), kT0);
      std::string record = text + std::string(16, follower);
      ElementFieldCheck field_check(ExponentLetters::kE);
      ElementFieldCheck record_check(ExponentLetters::kE);
      ElementFieldCheck scalar_check(ExponentLetters::kE);
      // Twice: first by the scan, then by the layout it left.
      for (int pass = 0; pass < 2; ++pass) {
        std::size_t field_letter = 0;
        std::size_t record_letter = 0;
        std::size_t scalar_letter = 0;
        const bool sure = field_check.SurelyPasses(alone, 308, field_letter);
        EXPECT_EQ(record_check.SurelyPassesWithin<kT0>(record.data(), 308, record_letter), sure);
        const bool scalar = scalar_check.SurelyPassesWithinUsing<ScalarBytes, kT0>(
            record.data(), 308, scalar_letter);
        EXPECT_EQ(scalar, sure);
        EXPECT_EQ(record_letter, field_letter);
        EXPECT_EQ(scalar_letter, field_letter);
      }
    }
  }
}

// A record's fields as one run: every edge field in turn among nineteen
// fields of the run's pattern, after the run's pattern is known. Each field's
// bit is the stateless answer, and only a vouched field's "D" letter is
// made "E".
TEST(ElementFieldCheck, RunAnswersFieldByFieldOnVectorAndScalarLanes) {
  constexpr std::size_t kCount = 20;
  const std::string common = " 0.1234567890D+05";
  const auto run_of = [&](const std::string& odd, std::size_t at) {
    std::string run;
    for (std::size_t j = 0; j < kCount; ++j) run += j == at ? odd : common;
    return run;
  };
  const auto check_run = [&](auto bytes_tag, const std::vector<std::string>& fields) {
    using Bytes = decltype(bytes_tag);
    ElementFieldCheck check;
    std::string warm = run_of(common, 0);
    constexpr std::uint32_t kAll = (std::uint32_t{1} << kCount) - 1;
    for (int pass = 0; pass < 2; ++pass) {
      std::string copy = warm;
      const std::uint32_t vouched =
          check.template CheckRunMakingLettersEUsing<Bytes, 17, kCount>(copy.data(), kSingleBound);
      ASSERT_EQ(vouched, kAll);
    }
    std::size_t at = 0;
    for (const std::string& odd : fields) {
      SCOPED_TRACE("'" + odd + "' as field " + std::to_string(at));
      std::string run = run_of(odd, at);
      const std::uint32_t vouched =
          check.template CheckRunMakingLettersEUsing<Bytes, 17, kCount>(run.data(), kSingleBound);
      for (std::size_t j = 0; j < kCount; ++j) {
        const std::string text = run_of(odd, at).substr(j * 17, 17);
        std::size_t letter = 0;
        const bool sure = SurelyPassesWithD(text, kSingleBound, letter);
        ASSERT_EQ(((vouched >> j) & 1) != 0, sure) << "field " << j;
        std::string expected = text;
        if (sure && letter != std::string::npos && expected[letter] == 'D') expected[letter] = 'E';
        ASSERT_EQ(run.substr(j * 17, 17), expected) << "field " << j;
      }
      at = (at + 7) % kCount;
    }
  };
  const std::vector<std::string> fields = EdgeFields();
  check_run(NativeBytes::Load(common.data()), fields);
  check_run(ScalarBytes::Load(common.data()), fields);
}

// The number layouts real files use, each the layout of a whole run of
// fields: mantissa digits, one to three exponent digits or none, each
// letter, signed and unsigned exponents, blanks before and after. Most
// exponents are small, as most coefficients' are, so that the digits
// after an exponent's first one do not already keep a run from the fast
// lanes.
struct LayoutRow {
  const char* name;
  const char* field;
};
constexpr LayoutRow kFileLayouts[] = {
    {"%17.10E", " 1.2345678901E+01"},
    {"%17.9E", "  1.234567890E-02"},
    {"%17.8E", "   1.23456789E+00"},
    {"negative, D", "-0.1234567890D-01"},
    {"lower-case e", " 1.2345678901e+05"},
    {"two integer digits", " 12.345678901E+05"},
    {"three exponent digits", " 0.123456789E+001"},
    {"three exponent digits, D", "-0.123456789D-005"},
    {"one exponent digit", " 0.12345678901E+5"},
    {"unsigned exponent", " 0.12345678901E05"},
    {"blanks after", " 0.12345678E+02  "},
    {"no letter", "  0.1234567890124"},
    {"no letter, negative", " -1234.5678901234"},
};

// The variations of one run layout at the edges of what the check decides:
// every exponent of the layout's length with every letter and sign, and
// bytes of every class at every offset.
std::vector<std::string> EdgeFieldsOf(const std::string& layout) {
  std::vector<std::string> fields;
  const std::size_t letter = layout.find_first_of("EeD");
  if (letter != std::string::npos) {
    const bool signed_exponent = layout[letter + 1] == '+' || layout[letter + 1] == '-';
    const std::size_t digits = layout.size() - letter - 1 - (signed_exponent ? 1 : 0);
    std::size_t values = 1;
    for (std::size_t d = 0; d < digits; ++d) values *= 10;
    for (const char new_letter : {'E', 'e', 'D', 'd'}) {
      for (const char sign : {'+', '-'}) {
        for (std::size_t value = 0; value < values; ++value) {
          // Three digits: those around the bounds only.
          if (digits == 3 && value > 120 && value < 990) continue;
          std::string exponent = std::to_string(value);
          exponent.insert(0, digits - exponent.size(), '0');
          std::string text = layout.substr(0, letter) + new_letter;
          if (signed_exponent) text += sign;
          fields.push_back(text + exponent);
        }
      }
    }
  }
  AddEveryByteAtEveryOffset(layout, fields);
  return fields;
}

constexpr std::size_t kRunCount = 20;
constexpr std::size_t kRunWidth = 17;
const std::string kGuard = "@";  // bit 0 clear: a stray "|= 1" shows

// A run's fields with the guard before and after.
std::string GuardedRun(const std::vector<std::string>& fields) {
  std::string run = kGuard;
  for (const std::string& field : fields) run += field;
  return run + kGuard;
}

// The answer a run must give, and its bytes after: each field's bit is the
// stateless answer, a field vouched for passes the full check, only a
// vouched field's "D" letter is made "E", and no byte outside the fields
// changes.
void ExpectRunAnswer(const std::string& before, const std::string& after, std::uint32_t vouched) {
  ASSERT_EQ(after.substr(0, kGuard.size()), kGuard);
  ASSERT_EQ(after.substr(after.size() - kGuard.size()), kGuard);
  for (std::size_t j = 0; j < kRunCount; ++j) {
    const std::string text = before.substr(kGuard.size() + j * kRunWidth, kRunWidth);
    std::size_t letter = 0;
    const bool sure = SurelyPassesWithD(text, kSingleBound, letter);
    ASSERT_EQ(((vouched >> j) & 1) != 0, sure) << "field " << j << " '" << text << "'";
    if (sure) {
      ASSERT_TRUE(FullCheckPasses(text)) << "field " << j << " '" << text << "'";
    }
    std::string expected = text;
    if (sure && letter != std::string::npos && expected[letter] == 'D') expected[letter] = 'E';
    ASSERT_EQ(after.substr(kGuard.size() + j * kRunWidth, kRunWidth), expected) << "field " << j;
  }
}

template <typename Bytes>
void CheckRun(ElementFieldCheck& check, const std::string& before) {
  std::string run = before;
  const std::uint32_t vouched =
      check.template CheckRunMakingLettersEUsing<Bytes, kRunWidth, kRunCount>(
          run.data() + kGuard.size(), kSingleBound);
  ExpectRunAnswer(before, run, vouched);
}

// Each layout as the layout of a remembered run, on vector and scalar
// lanes, with each of its edge fields and the common edge fields put into
// that run in turn.
TEST(ElementFieldCheck, RunOfEachLayoutRealFilesUseAnswersAsTheFullCheck) {
  const auto check_layout = [&](auto bytes_tag, const std::string& layout,
                                const std::vector<std::string>& odd_fields) {
    using Bytes = decltype(bytes_tag);
    const auto run_of = [&](const std::string& odd, std::size_t at) {
      std::vector<std::string> fields(kRunCount, layout);
      fields[at] = odd;
      return GuardedRun(fields);
    };
    const auto check_run = [&](ElementFieldCheck& check, const std::string& before) {
      CheckRun<Bytes>(check, before);
    };
    std::size_t at = 0;
    for (const std::string& odd : odd_fields) {
      SCOPED_TRACE("'" + odd + "' as field " + std::to_string(at));
      ElementFieldCheck check;
      // Twice: first field by field, which leaves the run's pattern, then
      // by that layout.
      check_run(check, run_of(layout, 0));
      check_run(check, run_of(layout, 0));
      check_run(check, run_of(odd, at));
      at = (at + 7) % kRunCount;
    }
  };
  for (const LayoutRow& layout : kFileLayouts) {
    SCOPED_TRACE(std::string(layout.name) + ": '" + layout.field + "'");
    ASSERT_EQ(std::string_view(layout.field).size(), kRunWidth);
    std::size_t ignored = 0;
    ASSERT_TRUE(SurelyPassesWithD(layout.field, kSingleBound, ignored));
    std::vector<std::string> fields = EdgeFieldsOf(layout.field);
    for (const std::string& edge : EdgeFields()) fields.push_back(edge);
    check_layout(NativeBytes::Load(layout.field), layout.field, fields);
    check_layout(ScalarBytes::Load(layout.field), layout.field, fields);
  }
}

// Runs whose fields mix the layouts at random, field by field, with now
// and then an edge field, on one check for many runs: it learns more
// layouts than it keeps, and layouts of one key replace each other. Every
// run answers as the full check.
TEST(ElementFieldCheck, RunsMixingLayoutsAnswerAsTheFullCheck) {
  std::vector<std::string> edges = EdgeFields();
  for (const LayoutRow& layout : kFileLayouts) {
    for (const std::string& edge : EdgeFieldsOf(layout.field)) edges.push_back(edge);
  }
  const auto check_runs = [&](auto bytes_tag) {
    using Bytes = decltype(bytes_tag);
    std::mt19937 random(3);
    ElementFieldCheck check;
    for (int run = 0; run < 4000; ++run) {
      // Three layouts at a time, as a file of three precisions.
      const std::size_t first = (static_cast<std::size_t>(run) / 400) % std::size(kFileLayouts);
      std::vector<std::string> fields;
      for (std::size_t j = 0; j < kRunCount; ++j) {
        const std::size_t pick = random() % 64;
        fields.push_back(pick == 0
                             ? edges[random() % edges.size()]
                             : kFileLayouts[(first + pick % 3) % std::size(kFileLayouts)].field);
      }
      SCOPED_TRACE("run " + std::to_string(run));
      CheckRun<Bytes>(check, GuardedRun(fields));
      if (::testing::Test::HasFatalFailure()) return;
    }
  };
  check_runs(NativeBytes::Load(kFileLayouts[0].field));
  check_runs(ScalarBytes::Load(kFileLayouts[0].field));
}

// A run's pattern ends with the layout it was made of: after the run's
// layout is replaced by forty layouts learnt later, a run of the first
// layout is answered on what the check keeps now, its "D" letters made
// "E" where they stand.
TEST(ElementFieldCheck, ARunPatternEndsWithTheLayoutItWasMadeOf) {
  const auto check_runs = [&](auto bytes_tag) {
    using Bytes = decltype(bytes_tag);
    ElementFieldCheck check;
    const std::vector<std::string> first(kRunCount, " 0.1234567890D+01");
    CheckRun<Bytes>(check, GuardedRun(first));
    CheckRun<Bytes>(check, GuardedRun(first));
    for (std::size_t digits = 1; digits <= 8; ++digits) {
      for (std::size_t blanks = 0; blanks < 5; ++blanks) {
        std::string text = std::string(blanks, ' ') + "0." + std::string(digits, '6') + "D+02";
        text.resize(kRunWidth, ' ');
        std::size_t letter = 0;
        check.SurelyPassesUsing<Bytes>(MakeField(text), kSingleBound, letter);
      }
    }
    CheckRun<Bytes>(check, GuardedRun(first));
    std::vector<std::string> beyond = first;
    beyond[5] = " 0.1234567890D+41";
    CheckRun<Bytes>(check, GuardedRun(beyond));
  };
  check_runs(NativeBytes::Load(kFileLayouts[0].field));
  check_runs(ScalarBytes::Load(kFileLayouts[0].field));
}

}  // namespace
}  // namespace keldo
