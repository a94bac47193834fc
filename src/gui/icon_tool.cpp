// keldo-icon-png XPM PNG: writes the image of an XPM file as a PNG file, for
// installing the program's icon where desktops look for it.
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: keldo-icon-png XPM PNG\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]), "XPM");
  if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "keldo-icon-png: cannot convert %s to %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
