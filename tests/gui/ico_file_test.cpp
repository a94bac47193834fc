// IcoFile: the program's two icon images survive the trip through a 16-colour
// .ico file, and images that such a file cannot hold are refused.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "ico_file.hpp"

namespace keldo {

namespace {

// Both %1 markers take the size, so 32 names "32x32.xpm". One common pixel format makes the images
// comparable; an image that fails to load is null and fails the size checks of the round trip.
QImage Icon(int size) {
  return QImage(QStringLiteral(":/icons/MAINICON/%1x%1.xpm").arg(size), "XPM")
      .convertToFormat(QImage::Format_ARGB32);
}

// Taken by value because QBuffer needs a QByteArray it may modify. Bytes the reader cannot
// interpret give an empty list.
std::vector<QImage> ReadIco(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  std::vector<QImage> images;
  for (int i = 0; i < reader.imageCount(); ++i) {
    reader.jumpToImage(i);
    images.push_back(reader.read().convertToFormat(QImage::Format_ARGB32));
  }
  return images;
}

// Reads a little-endian word: bytes 10 00 give 16. Without the step through quint8, a byte from
// 0x80 up could be sign-extended and spoil the other half.
quint16 Word(const QByteArray& bytes, int at) {
  return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1])
                                                                   << 8);
}

}  // namespace

class IcoFileTest : public QObject {
  Q_OBJECT

 private slots:
  void programIconRoundTrips() {
    const std::vector<QImage> icons{Icon(32), Icon(16)};
    QCOMPARE(icons[0].size(), QSize(32, 32));
    QCOMPARE(icons[1].size(), QSize(16, 16));
    const QByteArray bytes = IcoFile(icons);
    QCOMPARE(Word(bytes, 2), quint16{1});  // an icon, not a cursor
    QCOMPARE(Word(bytes, 4), quint16{2});
    for (int entry = 0; entry < 2; ++entry) {
      // The directory entries of 16 bytes each follow a header of 6 bytes, so they start at 6 and
      // 22.
      const int at = 6 + 16 * entry;
      QCOMPARE(static_cast<quint8>(bytes[at + 2]), quint8{16});  // colours
      QCOMPARE(Word(bytes, at + 6), quint16{4});                 // bits per pixel
    }
    const std::vector<QImage> read = ReadIco(bytes);
    QCOMPARE(read.size(), std::size_t{2});
    for (std::size_t i = 0; i < 2; ++i) {
      QCOMPARE(read[i].size(), icons[i].size());
      for (int y = 0; y < icons[i].height(); ++y) {
        for (int x = 0; x < icons[i].width(); ++x) {
          const QRgb want = icons[i].pixel(x, y);
          const QRgb got = read[i].pixel(x, y);
          QCOMPARE(qAlpha(got), qAlpha(want));
          // Only opacity matters where nothing is drawn, so the colour under a transparent pixel
          // may change.
          if (qAlpha(want) != 0) QCOMPARE(got, want);
        }
      }
    }
  }

  void refusesWhatA16ColourIconCannotHold_data() {
    QTest::addColumn<QImage>("image");
    QImage many(17, 1, QImage::Format_ARGB32);
    // Seventeen different reds, 0 to 160 in steps of 10, are one more than a 16-colour palette
    // holds.
    for (int x = 0; x < 17; ++x) many.setPixel(x, 0, qRgb(x * 10, 0, 0));
    QTest::newRow("17 colours") << many;
    QImage partly(4, 4, QImage::Format_ARGB32);
    // The format's mask has one bit per pixel, so an alpha of 128 cannot be expressed.
    partly.fill(qRgba(255, 0, 0, 128));
    QTest::newRow("partly transparent") << partly;
    // The directory stores a width in one byte, with 0 standing for 256.
    QImage large(257, 1, QImage::Format_ARGB32);
    large.fill(Qt::black);
    QTest::newRow("257 pixels wide") << large;
  }
  void refusesWhatA16ColourIconCannotHold() {
    QFETCH(QImage, image);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, IcoFile({image}));
  }
};

}  // namespace keldo

QTEST_MAIN(keldo::IcoFileTest)
#include "ico_file_test.moc"
