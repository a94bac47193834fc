// The stored design of the main window Form1: its settings and its seven
// controls. Both backends of the forms layer build the window from this
// table, and the tests of both check the window they get against it.
#pragma once

#include <array>

#include "gui/forms/design.hpp"

namespace keldo {

using forms::ControlKind;

// name, kind, parent, left, top, width, height, caption, tab order,
// selected at start, click handler.
inline constexpr std::array<forms::ControlDesign, 7> kForm1Controls{{
    {"Button1", ControlKind::Button, "Form1", 312, 8, 75, 25, "Start", 0, false, "Button1Click"},
    {"Panel1", ControlKind::Panel, "Form1", 8, 8, 297, 153, "", 1, false, ""},
    {"RadioGroup1", ControlKind::RadioGroup, "Panel1", 8, 56, 281, 81, "Precision Model", 0, false,
     ""},
    {"GroupBox1", ControlKind::GroupBox, "Panel1", 8, 8, 281, 41, "Status", 1, false, ""},
    {"lblProgress", ControlKind::Label, "GroupBox1", 8, 16, 265, 17, "Idle", std::nullopt, false,
     ""},
    {"opLowPrec", ControlKind::RadioButton, "Panel1", 16, 80, 265, 17, "Low Precision Coefficients",
     2, true, ""},
    {"opHighPrec", ControlKind::RadioButton, "Panel1", 16, 104, 265, 17,
     "High Precision Coefficients", 3, false, ""},
}};

inline constexpr forms::FormDesign kForm1Design{
    "Form1", "KELDO Converter", 58, 77, 401, 197, {"MS Sans Serif", 8}, 96, 13, kForm1Controls};

}  // namespace keldo
