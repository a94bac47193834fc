// The forms layer: the application title rule, the failure display (what a
// failure leaving an event handler shows), the display text of 8-bit texts,
// the display scaling rule and the binding of a design's event handlers.
#include <QApplication>
#include <QFont>
#include <QTest>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gui/forms/qt/application.hpp"
#include "gui/forms/qt/design_scaling.hpp"
#include "gui/forms/qt/display_text.hpp"
#include "gui/forms/qt/form.hpp"
#include "gui/modal_box_watch.hpp"
#include "gui/tavrune1_design.hpp"
#include "keldo/errors.hpp"

namespace keldo {
namespace {

// Selects what Raise throws and thereby how the message column of failureDisplay is read:
// InOutError takes it as a decimal code, OutOfMemory and NotAnException ignore it.
enum class Failure { KeldoException, InOutError, StdException, OutOfMemory, NotAnException };

}  // namespace
}  // namespace keldo

// Makes the enum usable as a test column type. The macro has to stand at global scope, so both
// namespaces are closed before it and opened again after it.
Q_DECLARE_METATYPE(keldo::Failure)

namespace keldo {
namespace {

[[noreturn]] void Raise(Failure kind, const std::string& message) {
  switch (kind) {
    case Failure::KeldoException:
      throw EConvertError(message);
    case Failure::InOutError:
      // The message must start with a number here: std::stoi throws std::invalid_argument on other
      // text, and the row would then test a standard exception instead of an in/out error.
      throw EInOutError(std::stoi(message));
    case Failure::StdException:
      throw std::runtime_error(message);
    case Failure::OutOfMemory:
      throw std::bad_alloc();
    case Failure::NotAnException:
      // An int has no what() and no common base with the other kinds, so only a catch-all handler
      // can receive it.
      throw 42;
  }
  // Reached only with a value outside the enumerators. Returning from a [[noreturn]] function is
  // undefined behaviour, so this path must throw as well.
  throw 0;
}

// A form with one button whose design names a handler.
class OneButtonForm : public forms::TForm {
 public:
  // Builds a one-row control table and binds it against a handler list that knows only
  // "Button1Click". Any other handler_name makes the constructor throw, which
  // designNamingAMissingHandlerIsRefused relies on. The row is kept in a member, so it lasts
  // beyond the constructor.
  explicit OneButtonForm(std::string_view handler_name) {
    button_[0] = {"Button1",   forms::ControlKind::Button, "Form", 10, 20, 75, 25, "Go", 0, false,
                  handler_name};
    const forms::FormDesign design{"Form", "One button",         0,  0,  300,
                                   100,    {"MS Sans Serif", 8}, 96, 13, button_};
    CreateFromDesign(design,
                     {{"Button1Click", [this](forms::TObject* sender) { clicked_by = sender; }}});
  }
  // Null until the bound handler runs, then the sender it was given.
  QObject* clicked_by = nullptr;

 private:
  std::array<forms::ControlDesign, 1> button_;
};

}  // namespace

// Qt Test runs each private slot as a test. A slot with a partner ending in _data runs once per
// row of the table that the partner fills, and QFETCH reads the columns by name.
class FormsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<forms::TApplication> application_;
  testing::UnexpectedBoxGuard unexpected_boxes_;

 private slots:
  // Runs once, after QTEST_MAIN has created the QApplication and before the first test, so that
  // tests can read forms::Application.
  void initTestCase() { application_ = std::make_unique<forms::TApplication>(); }
  void cleanupTestCase() { application_.reset(); }

  // The rows fix this rule: take what follows the last slash, cut it at its first period, keep the
  // first character as it is and turn the rest to lower case. TOOL.EXE gives Tool, while tavrune
  // keeps its small first letter.
  void applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "/usr/bin/TOOL.EXE"
                                               << "Tool";
    QTest::newRow("first period cuts") << "/opt/x/my.tool.exe"
                                       << "my";
    QTest::newRow("no period") << "/usr/bin/tavrune"
                               << "tavrune";
    QTest::newRow("mixed case") << "/a/tAvRuNe"
                                << "tavrune";
    QTest::newRow("period in a directory") << "/a.b/c.d/Prog"
                                           << "Prog";
    QTest::newRow("no directory") << "Keldo.bin"
                                  << "Keldo";
    // The first period is also the first character, so nothing is left before the cut.
    QTest::newRow("name starts with a period") << "/a/.hidden"
                                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII") << QStringLiteral("/a/\u00C9COLE.exe")
                               << QStringLiteral("\u00C9cole");
    // The path has 300 + 9 = 309 characters. Its first 255 are all "d" and hold no slash, so that
    // whole piece is the title and LongName is never seen.
    QTest::newRow("path longer than 255: the piece that ends at the 255th")
        << QString(300, QLatin1Char('d')) + "/LongName" << QString(255, QLatin1Char('d'));
  }
  void applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(forms::TApplication::TitleOf(path), title);
  }

  // Ties the test to the name of its executable: renaming the test program changes the title and
  // fails this comparison.
  void titleComesFromThisExecutable() {
    QCOMPARE(forms::Application->Title(), QStringLiteral("forms_test"));
  }

  // The last byte of the message decides whether a full stop is added. All rows fit one comparison
  // with '.' (0x2E): bytes above it, such as '/', digits, ':', '>' and letters, get a stop, while
  // '.', ')', ',', '-', blanks and line breaks do not. An empty message stays empty.
  void failureDisplay_data() {
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");
    using F = Failure;
    QTest::newRow("letter") << F::KeldoException << QByteArray("File not found")
                            << "File not found.";
    QTest::newRow("digit") << F::KeldoException << QByteArray("I/O error 32") << "I/O error 32.";
    QTest::newRow("colon") << F::KeldoException << QByteArray("a:") << "a:.";
    QTest::newRow("question mark") << F::KeldoException << QByteArray("why?") << "why?.";
    QTest::newRow("slash") << F::KeldoException << QByteArray("a/") << "a/.";
    QTest::newRow("full stop") << F::KeldoException << QByteArray("Done.") << "Done.";
    QTest::newRow("closing parenthesis")
        << F::KeldoException << QByteArray("'1.5x' (cmx 3)") << "'1.5x' (cmx 3)";
    QTest::newRow("blank") << F::KeldoException << QByteArray("trailing ") << "trailing ";
    QTest::newRow("line break") << F::KeldoException << QByteArray("line\n") << "line\n";
    QTest::newRow("comma") << F::KeldoException << QByteArray("comma,") << "comma,";
    QTest::newRow("apostrophe") << F::KeldoException << QByteArray("'x'") << "'x'";
    QTest::newRow("hyphen") << F::KeldoException << QByteArray("a-") << "a-";
    QTest::newRow("exclamation mark") << F::KeldoException << QByteArray("bang!") << "bang!";
    QTest::newRow("empty") << F::KeldoException << QByteArray("") << "";
    QTest::newRow("markup is text") << F::KeldoException << QByteArray("<b>1</b>") << "<b>1</b>.";
    // 0xE9 followed by an apostrophe is not valid UTF-8, so the byte is shown as the Latin-1
    // character of the same code.
    QTest::newRow("Latin-1 byte") << F::KeldoException << QByteArray("'1\xE9'")
                                  << QStringLiteral("'1\u00E9'");
    // Guards the comparison of the last byte against sign: as a signed char 0xE9 is -23, which
    // would sort below '.' and lose the full stop.
    QTest::newRow("byte above 0x7F last")
        << F::KeldoException << QByteArray("1\xE9") << QStringLiteral("1\u00E9.");
    // C3 A9 is a valid UTF-8 pair and becomes one character; read as Latin-1 it would show two.
    QTest::newRow("UTF-8") << F::KeldoException << QByteArray("caf\xC3\xA9")
                           << QStringLiteral("caf\u00E9.");
    // Code 5 has a text of its own, whereas 112 below falls back to the number.
    QTest::newRow("in/out code 5") << F::InOutError << QByteArray("5") << "File access denied.";
    QTest::newRow("in/out code 112") << F::InOutError << QByteArray("112") << "I/O error 112.";
    QTest::newRow("std::exception") << F::StdException << QByteArray("boom") << "boom.";
    QTest::newRow("out of memory") << F::OutOfMemory << QByteArray() << "Out of memory.";
    QTest::newRow("not an exception") << F::NotAnException << QByteArray() << "Unknown failure.";
  }
  void failureDisplay() {
    QFETCH(Failure, failure);
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    testing::ModalBoxWatch boxes;
    // The box is expected to have been shown and recorded by the time DispatchEvent returns, so
    // the watch has to exist before this call and no waiting follows it.
    forms::DispatchEvent([&] { Raise(failure, message.toStdString()); });
    // Also protects front() below: a failing QCOMPARE leaves the test function, so an empty list
    // is not accessed.
    QCOMPARE(boxes.Boxes().size(), std::size_t{1});
    const testing::ShownBox& box = boxes.Boxes().front();
    QCOMPARE(box.text, shown);
    QCOMPARE(box.title, forms::Application->Title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.button_count, 1);
    QVERIFY(box.has_ok_button);
    QCOMPARE(box.text_format, Qt::PlainText);
  }

  void aHandlerThatReturnsShowsNothing() {
    testing::ModalBoxWatch boxes;
    bool ran = false;
    forms::DispatchEvent([&] { ran = true; });
    QVERIFY(ran);
    // Lets pending events run, so that a box posted for later would be seen too.
    QTest::qWait(0);
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
  }

  // The first click proves the binding made from the design, the second replaces the handler by
  // one that throws. Qt does not support exceptions passing through its event delivery, so the
  // failure has to end as a box before the click returns.
  void buttonClickGoesThroughTheDispatch() {
    OneButtonForm form("Button1Click");
    auto* button = form.findChild<forms::TButton*>(QStringLiteral("Button1"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(form.clicked_by, button);
    button->OnClick = [](forms::TObject*) {
      throw EConvertError("'x' is not a valid floating point value");
    };
    testing::ModalBoxWatch boxes;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(boxes.Boxes().size(), std::size_t{1});
    QCOMPARE(boxes.Boxes().front().text,
             QStringLiteral("'x' is not a valid floating point value."));
  }

  void designNamingAMissingHandlerIsRefused() {
    QVERIFY_THROWS_EXCEPTION(std::logic_error, OneButtonForm("Button2Click"));
  }

  // A lone byte from 0x80 up is never complete UTF-8, so each one must come out as the character
  // of the same code: 0xE9 becomes U+00E9. The loop starts at 1 and leaves the zero byte out.
  void displayTextKeepsEveryByte() {
    for (int byte = 1; byte < 256; ++byte) {
      const std::string text(1, static_cast<char>(byte));
      const QString shown = forms::DisplayText(text);
      QCOMPARE(shown.size(), qsizetype{1});
      QCOMPARE(shown.front().unicode(), static_cast<char16_t>(byte));
    }
  }

  // The rows fix rounding to nearest with halves going away from zero: 8 * 96 / 72 = 10.67 gives
  // 11, and -1 / 2 = -0.5 gives -1. In the last row the product 6000000000 exceeds a 32-bit int
  // although the result fits, so the product needs a wider type.
  void mulDiv_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("result");
    QTest::newRow("exact") << 26 << 3 << 2 << 39;
    QTest::newRow("half rounds up") << 1 << 1 << 2 << 1;
    QTest::newRow("below half") << 10 << 1 << 3 << 3;
    QTest::newRow("negative half rounds away") << -1 << 1 << 2 << -1;
    QTest::newRow("8 points at 96 ppi") << 8 << 96 << 72 << 11;
    QTest::newRow("11 pixels at 120 ppi") << 11 << 120 << 96 << 14;
    QTest::newRow("no overflow") << 2000000000 << 3 << 4 << 1500000000;
  }
  void mulDiv() {
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, result);
    QCOMPARE(forms::MulDiv(number, numerator, denominator), result);
  }

  void scalingKeepsTheDesignAtItsResolution() {
    const forms::DesignScaling scaling =
        forms::ScaleForDisplay(kForm1Design, QStringLiteral("MS Sans Serif"), 96);
    QCOMPARE(scaling.font_height, 11);
    // Only the ratio matters: equal numerator and denominator leave the controls unscaled,
    // whatever the two numbers are.
    QCOMPARE(scaling.controls.numerator, scaling.controls.denominator);
  }

  // The rule with the font at hand (the design's, or its substitute), as Qt
  // measures it.
  void scalingFollowsTheMeasuredTextHeight_data() {
    // The expected heights come from the 11 pixels at 96 ppi, not from the 8 points: 11 * 120 / 96
    // = 13.75 gives 14, while 8 * 120 / 72 = 13.33 would give 13. Likewise 16.5 gives 17 and 192
    // ppi gives exactly 22.
    QTest::addColumn<int>("pixels_per_inch");
    QTest::addColumn<int>("font_pixels");
    QTest::newRow("120") << 120 << 14;
    QTest::newRow("144") << 144 << 17;
    QTest::newRow("192") << 192 << 22;
  }
  void scalingFollowsTheMeasuredTextHeight() {
    QFETCH(int, pixels_per_inch);
    QFETCH(int, font_pixels);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    const int design_text_height = forms::TextHeight(font);
    font.setPixelSize(font_pixels);
    const int text_height = forms::TextHeight(font);
    const forms::DesignScaling scaling =
        forms::ScaleForDisplay(kForm1Design, QStringLiteral("MS Sans Serif"), pixels_per_inch);
    QCOMPARE(scaling.font_height, font_pixels);
    // A substitute font may measure the same at both sizes. The controls then keep their size, and
    // only the equality of the two numbers is checked, not their values.
    if (text_height == design_text_height) {
      QCOMPARE(scaling.controls.numerator, scaling.controls.denominator);
    } else {
      QCOMPARE(scaling.controls.numerator, text_height);
      QCOMPARE(scaling.controls.denominator, design_text_height);
    }
  }
};

}  // namespace keldo

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(keldo::FormsTest)
#include "forms_test.moc"
