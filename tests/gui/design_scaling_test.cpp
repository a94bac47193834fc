// The display scaling rule of the forms layer, which both backends apply
// with the fonts as their toolkit measures them: here with measurements
// given as a table, for the design's own font and for a substitute that
// measures otherwise.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gui/forms/design_scaling.hpp"
#include "gui/tavrune1_design.hpp"

namespace keldo {
namespace {

TEST(DesignScaling, MulDivRoundsHalvesAwayFromZero) {
  const struct {
    int number, numerator, denominator, result;
  } cases[] = {{8, 96, 72, 11},   {11, 120, 96, 14}, {11, 144, 96, 17},
               {-3, 1, 2, -2},    {3, 1, 2, 2},      {2000000000, 3, 4, 1500000000},
               {265, 16, 13, 326}};
  for (const auto& c : cases) {
    EXPECT_EQ(forms::MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << "*" << c.numerator << "/" << c.denominator;
  }
}

TEST(DesignScaling, FollowsTheMeasuredTextHeights) {
  using Heights = std::map<int, int>;  // font pixel height -> text height
  const struct {
    const char* what;
    int pixels_per_inch;
    Heights heights;
    int font_height;
    int numerator, denominator;
  } cases[] = {
      {"the design's resolution", 96, {{11, 13}}, 11, 1, 1},
      {"unknown resolution", 0, {{11, 13}}, 11, 1, 1},
      {"the design's font at 120", 120, {{11, 13}, {14, 16}}, 14, 16, 13},
      {"the design's font at 144", 144, {{11, 13}, {17, 20}}, 17, 20, 13},
      {"the design's font at 192", 192, {{11, 13}, {22, 26}}, 22, 26, 13},
      // A substitute font measures 16 at the design's resolution: the
      // controls grow by 24/16 with the display, not by 24/13.
      {"a substitute font at 144", 144, {{11, 16}, {17, 24}}, 17, 24, 16},
      {"the same text height", 120, {{11, 13}, {14, 13}}, 14, 1, 1},
      {"a font that cannot be measured", 144, {{11, 0}, {17, 0}}, 17, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const forms::DesignScaling scaling =
        forms::ScaleDesign(kForm1Design, c.pixels_per_inch,
                           [&c](int pixel_height) { return c.heights.at(pixel_height); });
    EXPECT_EQ(scaling.font_height, c.font_height);
    EXPECT_EQ(scaling.controls.numerator, c.numerator);
    EXPECT_EQ(scaling.controls.denominator, c.denominator);
  }
}

TEST(DesignScaling, DesignFontIsElevenPixelsAt96) {
  EXPECT_EQ(forms::DesignFontHeight(kForm1Design), 11);
}

TEST(DesignScaling, ScalesPositionAndSizeOfAControl) {
  const forms::ControlDesign& label = *kForm1Design.Find("lblProgress");
  const forms::ControlDesign scaled = forms::Scaled(label, {16, 13});
  EXPECT_EQ(scaled.left, 10);
  EXPECT_EQ(scaled.top, 20);
  EXPECT_EQ(scaled.width, 326);
  EXPECT_EQ(scaled.height, 21);
  EXPECT_EQ(scaled.name, label.name);
  const forms::ControlDesign kept = forms::Scaled(label, {});
  EXPECT_EQ(kept.width, 265);
  EXPECT_EQ(kept.height, 17);
}

}  // namespace
}  // namespace keldo
