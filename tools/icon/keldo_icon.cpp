// keldo-icon: writes the program's icon in the forms desktops and Windows
// want, from its XPM images.
//
//   keldo-icon png XPM PNG        the image of XPM as a PNG file
//   keldo-icon ico ICO XPM...     a 16-colour icon file with every XPM image
//   keldo-icon theme XPM16 XPM32 DIR
//                                 the icon theme's images under DIR:
//                                 SIZExSIZE/apps/tavrune.png for each size
//                                 and scalable/apps/tavrune.svg
//
// The theme's images are kept in the source tree (data/icons/hicolor); the
// build does not make them, so that it needs no program of its own built
// for the build machine.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "ico_file.hpp"
#include "icon_theme.hpp"

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int WriteTheme(const QImage& image16, const QImage& image32, const QString& root) {
  for (const int size : keldo::kIconThemeSizes) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(folder) ||
        !keldo::IconThemeImage(image16, image32, size).save(folder + "/tavrune.png", "PNG")) {
      std::fprintf(stderr, "keldo-icon: cannot write into %s\n", folder.toLocal8Bit().constData());
      return 1;
    }
  }
  const QString folder = root + QStringLiteral("/scalable/apps");
  if (!QDir().mkpath(folder) || !Write(folder + "/tavrune.svg", keldo::IconThemeSvg(image32))) {
    std::fprintf(stderr, "keldo-icon: cannot write into %s\n", folder.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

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
      if (!Write(QString::fromLocal8Bit(argv[2]), keldo::IcoFile(images))) {
        std::fprintf(stderr, "keldo-icon: cannot write %s\n", argv[2]);
        return 1;
      }
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "keldo-icon: %s\n", failure.what());
      return 1;
    }
    return 0;
  }
  if (mode == "theme" && argc == 5) {
    return WriteTheme(Load(argv[2]), Load(argv[3]), QString::fromLocal8Bit(argv[4]));
  }
  std::fprintf(stderr,
               "usage: keldo-icon png XPM PNG | keldo-icon ico ICO XPM... |"
               " keldo-icon theme XPM16 XPM32 DIR\n");
  return 2;
}
