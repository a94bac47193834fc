// The application title rule of the forms layer, which both backends use:
// the executable's path cut to 255 characters, the name after the last
// separator, cut at its first period, all but the first character in lower
// case.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gui/forms/application_title.hpp"

namespace keldo {
namespace {

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

std::u16string Repeat(char16_t c, std::size_t count) { return std::u16string(count, c); }

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(ApplicationTitle, FollowsTheExecutableName) {
  const struct {
    std::u16string path;
    std::u16string_view separators;
    std::u16string title;
  } cases[] = {
      {u"C:\\Program Files\\TOOL.EXE", u"\\/", u"Tool"},
      {u"/usr/bin/TOOL.EXE", u"/", u"Tool"},
      {u"C:\\x\\my.tool.exe", u"\\/", u"my"},
      {u"/usr/bin/tavrune", u"/", u"tavrune"},
      {u"C:/a/tAvRuNe.exe", u"\\/", u"tavrune"},
      {u"/a.b/c.d/Prog", u"/", u"Prog"},
      {u"Keldo.bin", u"\\/", u"Keldo"},
      {u"C:\\a\\.hidden", u"\\/", u""},
      {u"", u"\\/", u""},
      // A backslash is no separator where the system has only the slash.
      {u"/a/b\\TOOL.EXE", u"/", u"b\\tool"},
      // 320 characters: the title comes from the piece that ends at the
      // 255th, a part of the folder name "Folder".
      {u"C:\\" + Repeat(u'a', 246) + u"\\Folder\\" + Repeat(u'b', 51) + u"\\TAVRUNE.EXE", u"\\/",
       u"Folde"},
      // Exactly 255 characters: the whole name.
      {u"C:\\" + Repeat(u'a', 244) + u"\\TAVRUNE", u"\\/", u"Tavrune"},
  };
  ASSERT_EQ(cases[10].path.size(), 320u);
  ASSERT_EQ(cases[11].path.size(), forms::kTitlePathLength);
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(forms::ApplicationTitle(c.path, AsciiLower, c.separators), c.title);
  }
}

TEST(ApplicationTitle, SeparatorsOfThisSystem) {
#if defined(_WIN32)
  EXPECT_EQ(forms::ApplicationTitle(u"C:\\Keldo\\TAVRUNE.EXE", AsciiLower), u"Tavrune");
  EXPECT_EQ(forms::ApplicationTitle(u"C:/Keldo/TAVRUNE.EXE", AsciiLower), u"Tavrune");
#else
  EXPECT_EQ(forms::ApplicationTitle(u"/opt/Keldo/TAVRUNE", AsciiLower), u"Tavrune");
#endif
}

}  // namespace
}  // namespace keldo
