// The display scaling rule of a stored form design, for every backend.
//
// A design is stored for its own resolution (pixels per inch). Created on a
// display with another resolution, the form first multiplies its font's
// pixel height by display / design resolution; then it measures the text
// height of that font, and when it differs from the text height of the
// design's font, multiplies the position and size of every control by new /
// design text height. The window's own position and outer size are not
// scaled. On a display of the design's resolution nothing changes.
//
// The design's text height is measured too, with the font at hand at the
// design's resolution: where the design's font is installed it measures
// what the design stores (13 for "MS Sans Serif" at 96 pixels per inch); a
// substitute font measures otherwise (16, say), and comparing its scaled
// height with the stored 13 would grow the controls by that difference as
// well, not by the display's alone.
#pragma once

#include <functional>

#include "gui/forms/design.hpp"

namespace keldo::forms {

// number * numerator / denominator, rounded to nearest, halves away from
// zero; `denominator` > 0. A 64-bit intermediate keeps form coordinates
// from overflowing.
int MulDiv(int number, int numerator, int denominator);

// The factor the rule applies to the controls' positions and sizes, as
// (numerator, denominator): the text heights of the scaled and of the
// design's font; (1, 1) keeps the design.
struct ScaleFactor {
  int numerator = 1;
  int denominator = 1;

  int Apply(int value) const { return MulDiv(value, numerator, denominator); }
};

// What the rule gives a form: its font's pixel height and the controls'
// factor.
struct DesignScaling {
  int font_height;
  ScaleFactor controls;
};

// The text height (in pixels) of the design's font face at a pixel height,
// as the toolkit measures it; 0 or less when it cannot.
using MeasureTextHeight = std::function<int(int pixel_height)>;

// The pixel height of the design's font at the design's resolution.
int DesignFontHeight(const FormDesign& design);

// The rule for `design` on a display of `display_pixels_per_inch` (0 or
// less: unknown, the design stays).
DesignScaling ScaleDesign(const FormDesign& design, int display_pixels_per_inch,
                          const MeasureTextHeight& text_height);

// `control` with its position and size multiplied by `factor`.
ControlDesign Scaled(const ControlDesign& control, ScaleFactor factor);

}  // namespace keldo::forms
