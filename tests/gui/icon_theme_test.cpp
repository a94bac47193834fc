// The icon theme's images kept in data/icons/hicolor are those keldo-icon
// draws from the 16-colour images today: each PNG has the same pixels, the
// SVG the same text. After a change of the design, `keldo-icon theme
// data/icons/tavrune-16.xpm data/icons/tavrune-32.xpm data/icons/hicolor`
// writes them again.
#include <QFile>
#include <QImage>
#include <QTest>

#include "icon_theme.hpp"

namespace keldo {

namespace {

QString IconPath(const QString& relative) { return QStringLiteral(KELDO_ICON_DIR "/") + relative; }

QImage Stored(int size) {
  return QImage(IconPath(QStringLiteral("tavrune-%1.xpm").arg(size)), "XPM");
}

}  // namespace

class IconThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void pngsAreDrawnFromTheDesign_data() {
    QTest::addColumn<int>("size");
    for (const int size : kIconThemeSizes) QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void pngsAreDrawnFromTheDesign() {
    QFETCH(int, size);
    const QImage drawn = IconThemeImage(Stored(16), Stored(32), size);
    QCOMPARE(drawn.size(), QSize(size, size));
    const QImage kept =
        QImage(IconPath(QStringLiteral("hicolor/%1x%1/apps/tavrune.png").arg(size)), "PNG")
            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(kept.size(), drawn.size());
    QVERIFY2(kept == drawn, "data/icons/hicolor differs from what keldo-icon theme draws");
  }

  void storedSizesAreTheStoredImages() {
    for (const int size : {16, 32}) {
      QCOMPARE(IconThemeImage(Stored(16), Stored(32), size),
               Stored(size).convertToFormat(QImage::Format_ARGB32));
    }
  }

  void svgIsDrawnFromTheDesign() {
    QFile kept(IconPath(QStringLiteral("hicolor/scalable/apps/tavrune.svg")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), IconThemeSvg(Stored(32)));
  }

  void svgShowsEveryOpaquePixel() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 1, qRgb(0, 0, 255));
    const QByteArray svg = IconThemeSvg(image);
    QVERIFY(svg.contains(R"(<rect x="0" y="0" width="2" height="1" fill="#ff0000"/>)"));
    QVERIFY(svg.contains(R"(<rect x="2" y="1" width="1" height="1" fill="#0000ff"/>)"));
    QCOMPARE(svg.count("<rect"), 2);
  }
};

}  // namespace keldo

QTEST_GUILESS_MAIN(keldo::IconThemeTest)
#include "icon_theme_test.moc"
