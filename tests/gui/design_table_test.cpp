// The design table of the main window, which both backends build from: its
// stored values, and where they put each control in the client area of the
// window. A slip in the table would move the window on every system at
// once, and the backends' tests, which read the same table, would not see
// it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gui/tavrune1_design.hpp"

namespace keldo {
namespace {

TEST(DesignTable, WindowSettings) {
  EXPECT_EQ(kForm1Design.caption, "KELDO Converter");
  EXPECT_EQ(kForm1Design.left, 58);
  EXPECT_EQ(kForm1Design.top, 77);
  EXPECT_EQ(kForm1Design.width, 401);
  EXPECT_EQ(kForm1Design.height, 197);
  EXPECT_EQ(kForm1Design.font.name, "MS Sans Serif");
  EXPECT_EQ(kForm1Design.font.points, 8);
  EXPECT_EQ(kForm1Design.pixels_per_inch, 96);
  EXPECT_EQ(kForm1Design.text_height, 13);
}

// Each control's rectangle in the window's client area, from (left, top)
// to (right, bottom), and its place among the tab stops at start.
TEST(DesignTable, ControlsInTheClientArea) {
  const struct {
    std::string_view name;
    int left, top, right, bottom;
    bool tab_stop;
  } expected[] = {
      {"Button1", 312, 8, 387, 33, true},       {"Panel1", 8, 8, 305, 161, false},
      {"RadioGroup1", 16, 64, 297, 145, false}, {"GroupBox1", 16, 16, 297, 57, false},
      {"lblProgress", 24, 32, 289, 49, false},  {"opLowPrec", 24, 88, 289, 105, true},
      {"opHighPrec", 24, 112, 289, 129, false},
  };
  ASSERT_EQ(kForm1Design.controls.size(), std::size(expected));
  for (const auto& row : expected) {
    SCOPED_TRACE(std::string(row.name));
    const forms::ControlDesign* control = kForm1Design.Find(row.name);
    ASSERT_NE(control, nullptr);
    int left = control->left;
    int top = control->top;
    for (const forms::ControlDesign* parent = kForm1Design.Find(control->parent); parent != nullptr;
         parent = kForm1Design.Find(parent->parent)) {
      left += parent->left;
      top += parent->top;
    }
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(top, row.top);
    EXPECT_EQ(left + control->width, row.right);
    EXPECT_EQ(top + control->height, row.bottom);
    EXPECT_EQ(forms::IsTabStopAtStart(*control), row.tab_stop);
    EXPECT_EQ(control->caption.find('&'), std::string_view::npos);
  }
}

TEST(DesignTable, CaptionsAndOrder) {
  const struct {
    std::string_view name;
    std::string_view parent;
    std::string_view caption;
    int tab_order;  // -1: none
  } expected[] = {
      {"Button1", "Form1", "Start", 0},
      {"Panel1", "Form1", "", 1},
      {"RadioGroup1", "Panel1", "Precision Model", 0},
      {"GroupBox1", "Panel1", "Status", 1},
      {"lblProgress", "GroupBox1", "Idle", -1},
      {"opLowPrec", "Panel1", "Low Precision Coefficients", 2},
      {"opHighPrec", "Panel1", "High Precision Coefficients", 3},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const forms::ControlDesign& control = kForm1Design.controls[i];  // creation order
    EXPECT_EQ(control.name, expected[i].name);
    EXPECT_EQ(control.parent, expected[i].parent);
    EXPECT_EQ(control.caption, expected[i].caption);
    EXPECT_EQ(control.tab_order.value_or(-1), expected[i].tab_order);
  }
  EXPECT_TRUE(kForm1Design.Find("opLowPrec")->checked);
  EXPECT_FALSE(kForm1Design.Find("opHighPrec")->checked);
  EXPECT_EQ(kForm1Design.Find("Button1")->on_click, "Button1Click");
}

}  // namespace
}  // namespace keldo
