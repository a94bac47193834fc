#include "keldo/coefficients/extract_words.hpp"

#include <gtest/gtest.h>

#include <string>

namespace keldo {
namespace {

using namespace std::string_literals;

struct WordCase {
  std::string text;
  int n;
  std::string expected;
};

void PrintTo(const WordCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text) << " word " << c.n;
}

class ExtractWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ExtractWordsTest, TakesWordNAlone) {
  const WordCase& c = GetParam();
  EXPECT_EQ(ExtractWords(c.text, "", c.n, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWordsTest,
    ::testing::Values(WordCase{"a b c", 1, "a"}, WordCase{"a b c", 3, "c"},
                      WordCase{"a b c", 4, ""},  // past the last word: empty
                      WordCase{"a b c", 0, "a"}, WordCase{"a b c", -5, "a"},
                      WordCase{"   a    b   ", 2, "b"},  // runs of spaces count as one
                      WordCase{"a\tb c", 1, "a\tb"},     // a tab alone joins two words
                      WordCase{"a\tb c", 2, "c"},
                      WordCase{"a \tb", 2, "b"},  // control bytes trimmed at a word's ends
                      WordCase{"a\t b", 1, "a"},
                      WordCase{"\r\n\t a b\r\n", 2, "b"},     // line ends around the text
                      WordCase{"a b\0\0\0"s, 2, "b"},         // NUL is an ordinary control byte
                      WordCase{"a\0b c"s, 1, "a\0b"s},        // ... also inside a word
                      WordCase{"\x7f\xe9 z", 1, "\x7f\xe9"},  // bytes from 127 up stay
                      WordCase{"", 1, ""}, WordCase{" \t\r\n", 1, ""}));

TEST(ExtractWords, FollowsEveryWordTakenWithTheSeparator) {
  EXPECT_EQ(ExtractWords("a b", ",", 1, 3), "a,b,,");
  EXPECT_EQ(ExtractWords("a b c d", "|", 2, 2), "b|c|");
  EXPECT_EQ(ExtractWords("a b", ",", 1, 0), "");
}

}  // namespace
}  // namespace keldo
