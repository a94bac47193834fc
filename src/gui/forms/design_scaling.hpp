// Display scaling of a stored form design.
//
// A design is stored for its own resolution (pixels per inch) and the text
// height its font then measures. Created on a display with another
// resolution, the form first scales its font's pixel height by display /
// design resolution; then it measures the text height of that font, and
// when it differs from the stored one, multiplies the position and size of
// every control by new / stored text height. The window's own position and
// outer size are not scaled. On a display of the design's resolution
// nothing changes.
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
  int text_height = 13;
};

// The height of a line of `font`'s text, as the scaling rule measures it.
int TextHeight(const QFont& font);

// Applies the rule to every control under `client` and to `font` (a font
// with a pixel size). Returns the factor applied to the controls as
// (numerator, denominator); (1, 1) when they keep their design.
struct ScaleFactor {
  int numerator = 1;
  int denominator = 1;
};
ScaleFactor ScaleForDisplay(QWidget& client, QFont& font, DesignResolution design,
                            int display_pixels_per_inch);

}  // namespace keldo::forms
