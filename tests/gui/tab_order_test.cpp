// The tab order of the forms layer, which both backends follow: the
// children of each parent in their tab order, depth first, only the
// controls that take the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/forms/tab_order.hpp"
#include "gui/tavrune1_design.hpp"

namespace keldo {
namespace {

using forms::ControlDesign;
using forms::ControlKind;

std::vector<std::string> Names(const std::vector<const ControlDesign*>& controls) {
  std::vector<std::string> names;
  for (const ControlDesign* control : controls) names.emplace_back(control->name);
  return names;
}

// Created in another order than the tab order, with a frame inside a frame.
constexpr ControlDesign kControls[] = {
    {"Start", ControlKind::Button, "Form", 0, 0, 10, 10, "Start", 1, false, ""},
    {"Frame", ControlKind::Panel, "Form", 0, 0, 10, 10, "", 0, false, ""},
    {"Second", ControlKind::RadioButton, "Frame", 0, 0, 10, 10, "B", 1, false, ""},
    {"First", ControlKind::RadioButton, "Frame", 0, 0, 10, 10, "A", 0, true, ""},
    {"Note", ControlKind::Label, "Frame", 0, 0, 10, 10, "", std::nullopt, false, ""},
    {"Inner", ControlKind::GroupBox, "Frame", 0, 0, 10, 10, "", 2, false, ""},
    {"Third", ControlKind::RadioButton, "Inner", 0, 0, 10, 10, "C", 0, false, ""},
};
constexpr forms::FormDesign kDesign{"Form", "", 0,        0, 100, 100, {"MS Sans Serif", 8},
                                    96,     13, kControls};

TEST(TabOrder, ChildrenOfOneParent) {
  EXPECT_EQ(Names(forms::ChildrenInTabOrder(kDesign, "Frame")),
            (std::vector<std::string>{"First", "Second", "Inner", "Note"}));
  EXPECT_EQ(Names(forms::ChildrenInTabOrder(kDesign, "Form")),
            (std::vector<std::string>{"Frame", "Start"}));
  EXPECT_TRUE(forms::ChildrenInTabOrder(kDesign, "Third").empty());
}

TEST(TabOrder, DepthFirstThroughTheFrames) {
  EXPECT_EQ(Names(forms::FocusOrder(kDesign)),
            (std::vector<std::string>{"First", "Second", "Third", "Start"}));
}

TEST(TabOrder, MainWindow) {
  EXPECT_EQ(Names(forms::FocusOrder(kForm1Design)),
            (std::vector<std::string>{"Button1", "opLowPrec", "opHighPrec"}));
}

}  // namespace
}  // namespace keldo
