/*
 * Builds the bytes of an icon file with 16-colour images. Each image is first reduced to palette
 * indexes by Quantized, which throws if it cannot be represented exactly, and then laid out by
 * Bitmap. IcoFile does this for the whole list before writing, because the directory at the front
 * needs the size of each bitmap to give its offset. Numbers are little-endian throughout.
 */
#include "ico_file.hpp"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <algorithm>
#include <stdexcept>

namespace keldo {

namespace {

constexpr int kColours = 16;

// Bytes of one bitmap row of `width` pixels at `bits` per pixel, padded to
// four bytes as bitmaps are.
int RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Pixels run row by row from the top, width * height of them; Bitmap indexes them as y * width +
// x.
struct IconImage {
  int width = 0;
  int height = 0;
  QList<QRgb> palette;      // opaque colours, at most 16
  std::vector<int> pixels;  // palette index per pixel, -1 transparent

  QByteArray Bitmap() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const int colour_rows = RowBytes(width, 4) * height;
    const int mask_rows = RowBytes(width, 1) * height;
    // The height is doubled because it counts the colour rows and the mask rows together: 32
    // pixels are written as 64.
    out << quint32{40} << qint32{width} << qint32{2 * height} << quint16{1} << quint16{4}
        << quint32{0} << static_cast<quint32>(colour_rows + mask_rows) << qint32{0} << qint32{0}
        << quint32{kColours} << quint32{0};
    // All 16 entries are written, unused ones as black, to match the count in the header.
    for (int i = 0; i < kColours; ++i) {
      const QRgb colour = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
      out << static_cast<quint8>(qBlue(colour)) << static_cast<quint8>(qGreen(colour))
          << static_cast<quint8>(qRed(colour)) << quint8{0};
    }
    // Rows bottom up: first the colour indices, then the transparency mask.
    for (int y = height - 1; y >= 0; --y) {
      QByteArray row(RowBytes(width, 4), '\0');
      for (int x = 0; x < width; ++x) {
        const int index = std::max(pixels[static_cast<std::size_t>(y * width + x)], 0);
        // Two pixels share a byte, the left one in the high half: indexes 3 and 10 give 0x3A.
        row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
      }
      out.writeRawData(row.constData(), static_cast<int>(row.size()));
    }
    for (int y = height - 1; y >= 0; --y) {
      QByteArray row(RowBytes(width, 1), '\0');
      for (int x = 0; x < width; ++x) {
        if (pixels[static_cast<std::size_t>(y * width + x)] < 0) {
          // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
          row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
      }
      out.writeRawData(row.constData(), static_cast<int>(row.size()));
    }
    return bytes;
  }
};

IconImage Quantized(const QImage& source) {
  if (source.width() < 1 || source.height() < 1 || source.width() > 256 || source.height() > 256) {
    throw std::invalid_argument("an icon image has a side outside 1 to 256 pixels");
  }
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  IconImage icon;
  icon.width = image.width();
  icon.height = image.height();
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Transparent pixels take no palette entry, so 16 opaque colours still fit beside them.
      if (qAlpha(pixel) == 0) {
        icon.pixels.push_back(-1);
        continue;
      }
      // The mask has one bit per pixel and cannot express partial transparency.
      if (qAlpha(pixel) != 255) {
        throw std::invalid_argument("an icon image has a partly transparent pixel");
      }
      const QRgb colour = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
      qsizetype index = icon.palette.indexOf(colour);
      if (index < 0) {
        // Tested before appending: the sixteenth colour is accepted and the seventeenth throws.
        if (icon.palette.size() == kColours) {
          throw std::invalid_argument("an icon image has more than 16 colours");
        }
        icon.palette.append(colour);
        index = icon.palette.size() - 1;
      }
      icon.pixels.push_back(static_cast<int>(index));
    }
  }
  return icon;
}

}  // namespace

QByteArray IcoFile(const std::vector<QImage>& images) {
  std::vector<QByteArray> bitmaps;
  std::vector<IconImage> icons;
  for (const QImage& image : images) {
    icons.push_back(Quantized(image));
    bitmaps.push_back(icons.back().Bitmap());
  }
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint16{0} << quint16{1} << static_cast<quint16>(icons.size());
  // The bitmaps begin after the 6-byte header and 16 bytes per entry. For images of 16 and 32
  // pixels square, the first is at 38 and, being 296 bytes long, puts the second at 334.
  quint32 offset = static_cast<quint32>(6 + 16 * icons.size());
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // A side of 256 is written as 0.
    out << static_cast<quint8>(icons[i].width % 256) << static_cast<quint8>(icons[i].height % 256)
        << quint8{kColours} << quint8{0} << quint16{1} << quint16{4}
        << static_cast<quint32>(bitmaps[i].size()) << offset;
    offset += static_cast<quint32>(bitmaps[i].size());
  }
  // Must keep the order of the entries, since their offsets were summed in it.
  for (const QByteArray& bitmap : bitmaps) {
    out.writeRawData(bitmap.constData(), static_cast<int>(bitmap.size()));
  }
  return bytes;
}

}  // namespace keldo
