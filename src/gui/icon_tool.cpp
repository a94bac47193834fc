// keldo-icon: writes the program's icon in the forms desktops and Windows
// want, from its XPM images.
//
//   keldo-icon png XPM PNG        the image of XPM as a PNG file
//   keldo-icon ico ICO XPM...     a 16-colour icon file with every XPM image
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "gui/ico_file.hpp"

namespace {

QImage Load(const char* path) {
  QImage image(QString::fromLocal8Bit(path), "XPM");
  if (image.isNull()) {
    std::fprintf(stderr, "keldo-icon: cannot read %s\n", path);
    std::exit(1);
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "png" && argc == 4) {
    if (!Load(argv[2]).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
      std::fprintf(stderr, "keldo-icon: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (mode == "ico" && argc >= 4) {
    std::vector<QImage> images;
    for (int i = 3; i < argc; ++i) images.push_back(Load(argv[i]));
    try {
      const QByteArray bytes = keldo::IcoFile(images);
      QFile file(QString::fromLocal8Bit(argv[2]));
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "keldo-icon: cannot write %s\n", argv[2]);
        return 1;
      }
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "keldo-icon: %s\n", failure.what());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: keldo-icon png XPM PNG | keldo-icon ico ICO XPM...\n");
  return 2;
}
