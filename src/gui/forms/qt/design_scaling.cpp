/*
 * Supplies ScaleDesign with line heights as Qt measures them, through a callback that sets the
 * face to each pixel height asked for.
 */
#include "gui/forms/qt/design_scaling.hpp"

#include <QFontMetrics>

namespace keldo::forms {

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

DesignScaling ScaleForDisplay(const FormDesign& design, const QString& face,
                              int display_pixels_per_inch) {
  return ScaleDesign(design, display_pixels_per_inch, [&face](int pixel_height) {
    QFont font(face);
    font.setPixelSize(pixel_height);
    return TextHeight(font);
  });
}

}  // namespace keldo::forms
