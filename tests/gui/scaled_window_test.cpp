// The main window on a display that is not at the design's 96 pixels per
// inch. ctest runs this program under several display settings (see
// CMakeLists.txt); it derives what to expect from the screen it gets.
#include <QScreen>
#include <QTest>
#include <cmath>
#include <memory>

#include "gui/forms/qt/application.hpp"
#include "gui/forms/qt/design_scaling.hpp"
#include "gui/tavrune1.hpp"
#include "gui/tavrune1_design.hpp"

namespace keldo {

class ScaledWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<forms::TApplication> application_;

 private slots:
  void initTestCase() { application_ = std::make_unique<forms::TApplication>(); }
  void cleanupTestCase() { application_.reset(); }

  void controlsScaleByTheMeasuredTextHeight_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("design");
    for (const forms::ControlDesign& control : kForm1Design.controls) {
      const QString name = QString::fromUtf8(control.name.data(), qsizetype(control.name.size()));
      QTest::newRow(qPrintable(name))
          << name << QRect(control.left, control.top, control.width, control.height);
    }
  }
  void controlsScaleByTheMeasuredTextHeight() {
    QFETCH(QString, name);
    QFETCH(QRect, design);
    const int pixels_per_inch = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    qInfo("logical resolution %d, device pixel ratio %g", pixels_per_inch,
          QGuiApplication::primaryScreen()->devicePixelRatio());

    TForm1 form;
    const int font_pixels = forms::MulDiv(11, pixels_per_inch, 96);
    QCOMPARE(form.font().pixelSize(), font_pixels);
    int numerator = 1;
    int denominator = 1;
    if (pixels_per_inch != 96) {
      numerator = forms::TextHeight(form.font());
      QFont design_font = form.font();
      design_font.setPixelSize(11);
      denominator = forms::TextHeight(design_font);
      // The controls grow as the display does, within the rounding of a
      // text height to whole pixels.
      const double factor = double(numerator) / denominator;
      const double display = pixels_per_inch / 96.0;
      qInfo("text height %d at 96 pixels per inch, %d here: controls x%.3f, display x%.3f",
            denominator, numerator, factor, display);
      QVERIFY2(std::abs(factor - display) <= 1.0 / denominator,
               qPrintable(QStringLiteral("x%1 for a display of x%2").arg(factor).arg(display)));
    }
    QCOMPARE(form.DesignScale().numerator * denominator,
             numerator * form.DesignScale().denominator);
    const auto scaled = [&](int v) { return forms::MulDiv(v, numerator, denominator); };
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), QRect(scaled(design.x()), scaled(design.y()),
                                        scaled(design.width()), scaled(design.height())));
    // The window's own position and outer size stay as stored.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry(),
             QRect(kForm1Design.left, kForm1Design.top, kForm1Design.width, kForm1Design.height));
  }
};

}  // namespace keldo

QTEST_MAIN(keldo::ScaledWindowTest)
#include "scaled_window_test.moc"
