// Display scaling of a stored form design.
//
// A design is stored for its own resolution (pixels per inch). Created on a
// display with another resolution, the form first scales its font's pixel
// height by display / design resolution; then it measures the text height
// of that font, and when it differs from the text height of the same font
// at the design's resolution, multiplies the position and size of every
// control by new / design text height. The window's own position and outer
// size are not scaled. On a display of the design's resolution nothing
// changes.
//
// The design also stores the text height its own font measured (13 for
// "MS Sans Serif" at 96 pixels per inch). The rule measures the font at hand
// at the design's resolution instead: a substitute font measures otherwise
// (16, say), and comparing its scaled height with the stored 13 would grow
// the controls by that difference too, not by the display's alone.
//
// The resolution is the toolkit's logical one: where the toolkit scales by a
// device pixel ratio of its own, it reports the design resolution and this
// rule leaves the design alone.
#pragma once

#include <QFont>

class QWidget;

namespace keldo::forms {

// number * numerator / denominator, rounded to nearest, halves away from
// zero; `denominator` > 0. A 64-bit intermediate keeps form coordinates
// from overflowing.
int MulDiv(int number, int numerator, int denominator);

struct DesignResolution {
  int pixels_per_inch = 96;
};

// The height of a line of `font`'s text, as the scaling rule measures it.
int TextHeight(const QFont& font);

// Applies the rule to every control under `client` and to `font` (a font
// with its pixel size at the design's resolution). Returns the factor
// applied to the controls as (numerator, denominator): the text heights of
// the scaled and of the design's font; (1, 1) when the controls keep their
// design.
struct ScaleFactor {
  int numerator = 1;
  int denominator = 1;
};
ScaleFactor ScaleForDisplay(QWidget& client, QFont& font, DesignResolution design,
                            int display_pixels_per_inch);

}  // namespace keldo::forms
