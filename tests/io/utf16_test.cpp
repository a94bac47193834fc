// UTF-8 and UTF-16 (keldo/io/utf16.hpp): what Widen accepts and gives, what
// it refuses, and that Narrow keeps every unit of a Windows name, lone
// surrogates included, so that each text comes back unchanged.
#include "keldo/io/utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldo {
namespace {

// UTF-16 units as a std::wstring, as the Win32 API holds them.
std::wstring Units(std::u16string units) { return std::wstring(units.begin(), units.end()); }

std::vector<unsigned> Printable(const std::wstring& wide) {
  return std::vector<unsigned>(wide.begin(), wide.end());
}

struct Pair {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

// Both ways: Widen gives the units, Narrow gives the bytes back.
const Pair kPairs[] = {
    {"nothing", "", u""},
    {"ASCII", "ixsat.pas", u"ixsat.pas"},
    {"a NUL byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two bytes", "\xC3\xA9l\xC3\xA9ments", u"\u00E9l\u00E9ments"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"the last of three bytes", "\xEF\xBF\xBF", u"\uFFFF"},
    {"four bytes: a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"a high surrogate alone", "\xED\xA0\x80", {char16_t{0xD800}}},
    {"a low surrogate alone", "\xED\xBF\xBF", {char16_t{0xDFFF}}},
    {"a high surrogate before a letter",
     "\xED\xAF\xBF"
     "A",
     {char16_t{0xDBFF}, u'A'}},
    {"a low surrogate before a high one",
     "\xED\xB0\x80\xED\xA0\x80",
     {char16_t{0xDC00}, char16_t{0xD800}}},
    {"a high surrogate before a pair",
     "\xED\xA0\x80\xF0\x9F\x98\x80",
     {char16_t{0xD800}, char16_t{0xD83D}, char16_t{0xDE00}}},
};

TEST(Utf16, WidenAndNarrowAreEachOthersInverse) {
  for (const Pair& pair : kPairs) {
    const std::wstring units = Units(pair.utf16);
    const std::optional<std::wstring> wide = Widen(pair.utf8);
    ASSERT_TRUE(wide.has_value()) << pair.what;
    EXPECT_EQ(Printable(*wide), Printable(units)) << pair.what;
    EXPECT_EQ(Narrow(units), pair.utf8) << pair.what;
  }
}

TEST(Utf16, WidenRefusesWhatIsNotUtf8) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"Latin-1", "caf\xE9"},
      {"a continuation byte first", "\x80"},
      {"a lead byte cut short", "ab\xC3"},
      {"three bytes cut short", "\xE2\x82"},
      {"a lead byte before ASCII", "\xC3("},
      {"C0, overlong", "\xC0\xAF"},
      {"C1, overlong", "\xC1\xBF"},
      {"three bytes, overlong", "\xE0\x80\xAF"},
      {"four bytes, overlong", "\xF0\x82\x82\xAC"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5", "\xF5\x80\x80\x80"},
      {"FF", "\xFF"},
      {"a pair in two 3-byte halves", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(Widen(row.bytes).has_value()) << row.what;
  }
}

// A high surrogate cut off from its low one (at the end, or before a
// letter) keeps its own bytes; replacing it would make two names one.
TEST(Utf16, NarrowKeepsAloneSurrogatesApart) {
  const std::wstring alone = Units({u'a', char16_t{0xD800}});
  const std::wstring replaced = Units(u"a\uFFFD");
  EXPECT_NE(Narrow(alone), Narrow(replaced));
  EXPECT_EQ(Narrow(alone), "a\xED\xA0\x80");
}

}  // namespace
}  // namespace keldo
