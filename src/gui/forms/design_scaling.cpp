/*
 * Computes the font height and control factor for a display's resolution, then applies that factor
 * to single controls. All products go through MulDiv, so they round alike.
 */
#include "gui/forms/design_scaling.hpp"

#include <cstdint>

namespace keldo::forms {

int MulDiv(int number, int numerator, int denominator) {
  const std::int64_t product = std::int64_t{number} * numerator;
  // Adding half before the truncating division rounds to nearest; working on the magnitude keeps
  // signs symmetric: -5 * 1 / 2 gives -(6 / 2) = -3.
  const std::int64_t half = denominator / 2;
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / denominator;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

int DesignFontHeight(const FormDesign& design) {
  // A point is 1/72 inch: 8 points at 96 pixels per inch give 804 / 72 = 11.
  return MulDiv(design.font.points, design.pixels_per_inch, 72);
}

DesignScaling ScaleDesign(const FormDesign& design, int display_pixels_per_inch,
                          const MeasureTextHeight& text_height) {
  const int design_font_height = DesignFontHeight(design);
  if (display_pixels_per_inch <= 0 || display_pixels_per_inch == design.pixels_per_inch) {
    return {design_font_height, {}};
  }
  // Scales the already rounded height: 11 from 96 to 120 gives 14.
  const int font_height =
      MulDiv(design_font_height, display_pixels_per_inch, design.pixels_per_inch);
  const int design_text_height = text_height(design_font_height);
  const int measured = text_height(font_height);
  // Without two usable, differing measurements the font still scales but the controls keep their
  // design.
  if (design_text_height <= 0 || measured <= 0 || measured == design_text_height) {
    return {font_height, {}};
  }
  return {font_height, {measured, design_text_height}};
}

ControlDesign Scaled(const ControlDesign& control, ScaleFactor factor) {
  ControlDesign scaled = control;
  scaled.left = factor.Apply(control.left);
  scaled.top = factor.Apply(control.top);
  scaled.width = factor.Apply(control.width);
  scaled.height = factor.Apply(control.height);
  return scaled;
}

}  // namespace keldo::forms
