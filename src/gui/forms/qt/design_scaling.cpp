#include "gui/forms/qt/design_scaling.hpp"

#include <QFontMetrics>
#include <QRect>
#include <QWidget>
#include <cstdint>

namespace keldo::forms {

int MulDiv(int number, int numerator, int denominator) {
  const std::int64_t product = std::int64_t{number} * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / denominator;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

ScaleFactor ScaleForDisplay(QWidget& client, QFont& font, DesignResolution design,
                            int display_pixels_per_inch) {
  if (display_pixels_per_inch == design.pixels_per_inch || display_pixels_per_inch <= 0) {
    return {};
  }
  const int design_text_height = TextHeight(font);
  font.setPixelSize(MulDiv(font.pixelSize(), display_pixels_per_inch, design.pixels_per_inch));
  const int text_height = TextHeight(font);
  if (text_height == design_text_height || design_text_height <= 0) return {};
  for (QWidget* control : client.findChildren<QWidget*>()) {
    const QRect stored = control->geometry();
    control->setGeometry(MulDiv(stored.x(), text_height, design_text_height),
                         MulDiv(stored.y(), text_height, design_text_height),
                         MulDiv(stored.width(), text_height, design_text_height),
                         MulDiv(stored.height(), text_height, design_text_height));
  }
  return {text_height, design_text_height};
}

}  // namespace keldo::forms
