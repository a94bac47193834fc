// The program's icon at the sizes of a desktop icon theme, drawn from its
// 16-colour images: the theme's hicolor PNGs and its scalable SVG.
//
// The 16- and 32-pixel images are the stored ones. A larger size that is a
// multiple of 32 repeats each pixel of the 32-pixel image as a square
// block; any other size is the next such multiple, smoothly reduced. The
// SVG draws the 32-pixel image as squares, one rectangle per run of equal
// pixels in a row, so it shows the same picture at any size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <array>

namespace keldo {

// The sizes of the theme's PNG images, in pixels.
inline constexpr std::array<int, 6> kIconThemeSizes{16, 32, 48, 64, 128, 256};

// The image of `size` pixels, from the stored 16- and 32-pixel images.
QImage IconThemeImage(const QImage& image16, const QImage& image32, int size);

// The scalable image: an SVG document of `image`'s pixels.
QByteArray IconThemeSvg(const QImage& image);

}  // namespace keldo
