/*
 * Turns the stored icon images into a raster of a requested size or into SVG text; both functions
 * convert to ARGB32 first, so palette images are handled as plain colours.
 */
#include "icon_theme.hpp"

#include <QColor>
#include <QString>

namespace keldo {

QImage IconThemeImage(const QImage& image16, const QImage& image32, int size) {
  if (size == image16.width()) return image16.convertToFormat(QImage::Format_ARGB32);
  const QImage base = image32.convertToFormat(QImage::Format_ARGB32);
  // Rounds up so the blocks cover the wanted size: from a 32-pixel base, 48 gives (48 + 31) / 32 =
  // 2, hence a 64-pixel image to reduce.
  const int block = (size + base.width() - 1) / base.width();
  const int blocked = block * base.width();
  QImage image = base.scaled(blocked, blocked, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (blocked != size) {
    image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Smooth scaling may return another pixel format; this keeps the result ARGB32 on every path.
  return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray IconThemeSvg(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  QString svg = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%1\" "
                    "height=\"%2\" viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n"
                    "<title>KELDO Converter</title>\n")
                    .arg(pixels.width())
                    .arg(pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    int x = 0;
    while (x < pixels.width()) {
      const QRgb colour = pixels.pixel(x, y);
      // The run is [x, end) and holds at least one pixel, so the loop always advances; colours A A
      // A B give widths 3 and 1.
      int end = x + 1;
      while (end < pixels.width() && pixels.pixel(end, y) == colour) ++end;
      // Fully transparent runs draw nothing, leaving the background visible.
      if (qAlpha(colour) != 0) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"/>\n")
                   .arg(x)
                   .arg(y)
                   .arg(end - x)
                   .arg(QColor(colour).name());
      }
      x = end;
    }
  }
  svg += QStringLiteral("</svg>\n");
  return svg.toUtf8();
}

}  // namespace keldo
