// The display scaling rule (gui/forms/design_scaling.hpp) with the fonts
// as Qt measures them.
//
// The resolution is the toolkit's logical one: where the toolkit scales by a
// device pixel ratio of its own, it reports the design resolution and the
// rule leaves the design alone.
#pragma once

#include <QFont>
#include <QString>

#include "gui/forms/design.hpp"
#include "gui/forms/design_scaling.hpp"

namespace keldo::forms {

// The height of a line of `font`'s text, as the scaling rule measures it.
int TextHeight(const QFont& font);

// The rule for `design` on a display of `display_pixels_per_inch`, with the
// font `face` (or its substitute) standing for the design's font.
DesignScaling ScaleForDisplay(const FormDesign& design, const QString& face,
                              int display_pixels_per_inch);

}  // namespace keldo::forms
