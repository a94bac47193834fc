// The main window: its stored design, start-up state, keyboard, precision
// choice, the run from the Start button with its status texts on screen, the
// failure display, and its behaviour on resizing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "gui/forms/qt/application.hpp"
#include "gui/modal_box_watch.hpp"
#include "gui/tavrune1.hpp"
#include "gui/tavrune1_design.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/current_directory.hpp"
#include "support/temp_dir.hpp"

// Lets the enum be a test column; like every use of this macro it stands outside the namespaces.
Q_DECLARE_METATYPE(keldo::PrecisionModel)

namespace keldo {
namespace {

using testing::CurrentDirectory;

// Records the text of a label each time it is painted.
class PaintedTexts : public QObject {
 public:
  // The label is watched through an event filter from here until the destructor, which still calls
  // into it. The label must therefore outlive this object; tests keep the watcher as a local, and
  // cleanup() destroys the form only after the test function has ended.
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  ~PaintedTexts() override { label_->removeEventFilter(this); }
  PaintedTexts(const PaintedTexts&) = delete;
  PaintedTexts& operator=(const PaintedTexts&) = delete;

  // Each text once, in the order first painted.
  const QStringList& Texts() const { return texts_; }
  // Optional hook called on each paint of the label, after the text is recorded and before the
  // label draws it. It runs inside the paint event, and a click made in it can cause further
  // paints, so hooks guard themselves with a flag.
  std::function<void()> on_paint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) {
      // Compares with the last entry only. Repeated paints of one text collapse into one entry,
      // but a text that returns after another is added again, which
      // waitThatRunsOutShowsTheStatusOfBeforeStart needs to see the earlier status come back.
      if (texts_.isEmpty() || texts_.back() != label_->text()) texts_.append(label_->text());
      if (on_paint) on_paint();
    }
    // False passes the event on, so the label still paints itself; true would swallow the paint.
    return false;
  }

 private:
  // Not owned.
  QLabel* label_;
  QStringList texts_;
};

// Holds the lock a run takes on a directory, as another conversion does.
class HeldLock {
 public:
  // flock ties a lock to the open file description, so a separate open() of the same directory
  // conflicts even within one process. That is how this object can stand in for another
  // conversion. Without LOCK_NB the call blocks until the lock is free, and if it fails the
  // descriptor is closed and Held() is false.
  explicit HeldLock(const std::filesystem::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) Release();
  }
  ~HeldLock() { Release(); }
  // A copy would close the same descriptor number a second time, possibly after it had been
  // reused.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool Held() const noexcept { return fd_ >= 0; }
  // Closing the only descriptor of the description drops the lock. Resetting fd_ to -1 makes
  // further calls harmless, so tests can release early and leave the destructor to call it again.
  void Release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Gives the status texts of a complete run in the order expected on screen: planet by planet, each
// from the model's first year up to kLastYear. For Low that is "mars 1997" first and "uranus 2020"
// last.
QStringList ProcessingTexts(PrecisionModel model) {
  QStringList texts;
  for (const Planet& planet : PlanetTable) {
    for (int year = FirstYear(model); year <= kLastYear; ++year) {
      texts.append(QStringLiteral("Processing file: %1 %2")
                       .arg(QString::fromLatin1(planet.base_name.data(),
                                                static_cast<qsizetype>(planet.base_name.size())))
                       .arg(year));
    }
  }
  return texts;
}

// Keeps the line ends as they are in the file, so that tests can check for CR LF.
QString UnitText(const std::filesystem::path& path) {
  return QString::fromStdString(testing::ReadBytes(path));
}

}  // namespace

// One TApplication serves all tests, while init() and cleanup() give every test row a window of
// its own. Choice, status text and lock_wait_ms therefore never carry over from one row to the
// next.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<forms::TApplication> application_;
  std::unique_ptr<TForm1> form_;
  testing::UnexpectedBoxGuard unexpected_boxes_;

  void ShowForm() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    // The tests that watch painting need an exposed window, since a hidden one gets no paint
    // events. A failure here leaves only this helper, but as init() calls it, Qt Test then skips
    // the test function.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  // The click is delivered synchronously: when this returns, the handler has ended and with it a
  // whole run from Start. Anything meant to happen during a run must be set up beforehand, through
  // on_paint or a posted timer.
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void SelectModel(PrecisionModel model) {
    Click(model == PrecisionModel::High ? form_->opHighPrec : form_->opLowPrec);
  }
  static QString Status(const TForm1& form) { return form.lblProgress->text(); }
  // A low precision data set in a new current directory, where Start has
  // run once when `after_a_run`.
  struct StatusScene {
    // The order matters: the data set is written while in_dir is being initialised, so it is there
    // before the directory becomes current, and the optional run comes last, when both are in
    // place.
    StatusScene(MainWindowTest& test, bool after_a_run) : in_dir(WithDataSet(dir)) {
      if (after_a_run) test.Click(test.form_->Button1);
    }
    static const std::filesystem::path& WithDataSet(const testing::TempDir& dir) {
      testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
      return dir.Path();
    }
    // Must stay declared before in_dir, whose initialiser uses it. Destruction runs the other way
    // round, so in_dir goes while the directory still exists.
    testing::TempDir dir;
    CurrentDirectory in_dir;
  };
  // Once the window paints the waiting text, posts `action` to the event
  // loop that the waiting window keeps running; `posted` says it was.
  void WhenWaiting(PaintedTexts& painted, bool& posted, std::function<void()> action) {
    // The hook keeps a reference to `posted`, so the flag must live as long as `painted` can call
    // it. The flag also limits the action to one posting, however often the waiting text is
    // painted.
    painted.on_paint = [this, &posted, action = std::move(action)] {
      if (posted || Status(*form_) != QString::fromLatin1(TForm1::kWaitingText)) return;
      posted = true;
      // A zero timer moves the action out of the paint event into the next turn of the event loop.
      // With the form as context object, the timer is dropped if the form is destroyed first.
      QTimer::singleShot(0, form_.get(), action);
    };
  }
  // Rows of the status a run finds: the design's, and what a complete run
  // leaves.
  static void StatusBeforeStartRows() {
    // Shared by the two tests in which a run fails before its first file. The second row shows
    // that the status is put back to what it was, not simply to the design's "Idle".
    QTest::addColumn<bool>("after_a_run");
    QTest::addColumn<QString>("status");
    QTest::newRow("first run") << false << "Idle";
    QTest::newRow("after a complete run") << true << "Processing Complete...";
  }

 private slots:
  void initTestCase() { application_ = std::make_unique<forms::TApplication>(); }
  // Runs before every row, with cleanup() after it, so each row starts with a new form in its
  // start-up state.
  void init() { ShowForm(); }
  void cleanup() { form_.reset(); }
  void cleanupTestCase() { application_.reset(); }

  // Every control of the design table, as the window shows it.
  void controlsFollowTheDesign_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Qt::FocusPolicy>("focus");
    for (const forms::ControlDesign& control : kForm1Design.controls) {
      const QString name = QString::fromUtf8(control.name.data(), qsizetype(control.name.size()));
      Qt::FocusPolicy focus = Qt::NoFocus;
      // Controls that take the focus are reached by a click in any case. StrongFocus adds the Tab
      // key and is expected only for those that are tab stops at start; the others get ClickFocus,
      // and the rest NoFocus.
      if (forms::TakesFocus(control.kind)) {
        focus = forms::IsTabStopAtStart(control) ? Qt::StrongFocus : Qt::ClickFocus;
      }
      QTest::newRow(qPrintable(name))
          << name << QString::fromUtf8(control.parent.data(), qsizetype(control.parent.size()))
          << QRect(control.left, control.top, control.width, control.height)
          << QString::fromUtf8(control.caption.data(), qsizetype(control.caption.size())) << focus;
    }
  }
  void controlsFollowTheDesign() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(Qt::FocusPolicy, focus);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // The design's numbers are compared unscaled, so this holds only on a display where the
    // scaling ratio is 1, as at 96 pixels per inch.
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->focusPolicy(), focus);
    // Stays empty for a control that is neither button, group box nor label, which then matches
    // only an empty caption. Radio buttons are covered by the QAbstractButton case.
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) shown = button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control)) shown = box->title();
    if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
    QCOMPARE(shown, caption);
    QVERIFY(!shown.contains(QLatin1Char('&')));
    // Every control takes the window's font and background.
    QCOMPARE(control->font().pixelSize(), 11);
    QCOMPARE(control->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
  }

  void startUpState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("KELDO Converter"));
    QCOMPARE(form_->frameGeometry().topLeft(), QPoint(58, 77));
    // The offscreen platform reports no frame: the outer size is the client's.
    QCOMPARE(form_->frameGeometry().size(), QSize(401, 197));
    QCOMPARE(form_->font().pixelSize(), 11);
    QCOMPARE(Status(*form_), QStringLiteral("Idle"));
    QVERIFY(form_->opLowPrec->isChecked());
    QVERIFY(!form_->opHighPrec->isChecked());
    // QApplication::focusWidget() is null as long as no window of the application is active, so
    // the focus can be checked only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QVERIFY(!form_->Button1->isDefault());
    QVERIFY(!form_->Button1->autoDefault());
    QVERIFY(form_->lblProgress->autoFillBackground());
    QVERIFY(!form_->lblProgress->wordWrap());
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(forms::Application->Icon().availableSizes(),
             (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    // The radio buttons lie over the frame, not in it, and above it.
    QVERIFY(form_->RadioGroup1->findChildren<QAbstractButton*>().isEmpty());
    // Qt keeps sibling widgets in the parent's child list in stacking order, later ones on top. A
    // higher index than the frame's means the button is drawn over it and gets the clicks there.
    const QObjectList& stacking = form_->Panel1->children();
    QVERIFY(stacking.indexOf(form_->opLowPrec) > stacking.indexOf(form_->RadioGroup1));
    QVERIFY(stacking.indexOf(form_->opHighPrec) > stacking.indexOf(form_->RadioGroup1));
  }

  void tabMovesBetweenStartAndTheSelectedButton_data() {
    QTest::addColumn<PrecisionModel>("model");
    QTest::newRow("low") << PrecisionModel::Low;
    QTest::newRow("high") << PrecisionModel::High;
  }
  void tabMovesBetweenStartAndTheSelectedButton() {
    QFETCH(PrecisionModel, model);
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    SelectModel(model);
    QWidget* selected = model == PrecisionModel::High ? form_->opHighPrec : form_->opLowPrec;
    form_->Button1->setFocus(Qt::OtherFocusReason);
    // Starting on Button1, three Tabs lead to the selected button, back to Button1 and to the
    // selected button again. This proves a cycle of two in which the unselected radio button has
    // no place. The two Backtabs below walk it the other way.
    for (QWidget* expected : {selected, static_cast<QWidget*>(form_->Button1), selected}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), selected);
  }

  void radioButtonsExcludeEachOther() {
    // Shows both buttons in one string, so that a state with both checked ("LH") or neither ("--")
    // fails as clearly as the wrong one.
    const auto state = [this] {
      return QString::fromLatin1("%1%2")
          .arg(form_->opLowPrec->isChecked() ? 'L' : '-')
          .arg(form_->opHighPrec->isChecked() ? 'H' : '-');
    };
    QCOMPARE(state(), QStringLiteral("L-"));
    SelectModel(PrecisionModel::High);
    QCOMPARE(state(), QStringLiteral("-H"));
    QCOMPARE(form_->SelectedPrecisionModel(), PrecisionModel::High);
    SelectModel(PrecisionModel::High);
    QCOMPARE(state(), QStringLiteral("-H"));
    SelectModel(PrecisionModel::Low);
    QCOMPARE(state(), QStringLiteral("L-"));
    QCOMPARE(form_->SelectedPrecisionModel(), PrecisionModel::Low);
    // The tab stop moves with the choice: the unselected button can be reached by a click only,
    // the selected one by Tab too.
    QCOMPARE(form_->opHighPrec->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(form_->opLowPrec->focusPolicy(), Qt::StrongFocus);
  }

  void startRunsAndShowsEachFileOnScreen_data() {
    // The second bound of ixelem is the number of years of the model: 1995 to 2020 makes 26, 1997
    // to 2020 makes 24.
    QTest::addColumn<PrecisionModel>("model");
    QTest::addColumn<QString>("first_status");
    QTest::addColumn<QString>("ixelem_line");
    QTest::newRow("high") << PrecisionModel::High << "Processing file: mars 1995"
                          << "ixelem : array[1..4,1..26] of Tsatix = (";
    QTest::newRow("low") << PrecisionModel::Low << "Processing file: mars 1997"
                         << "ixelem : array[1..4,1..24] of Tsatix = (";
  }
  void startRunsAndShowsEachFileOnScreen() {
    QFETCH(PrecisionModel, model);
    QFETCH(QString, first_status);
    QFETCH(QString, ixelem_line);
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), model, 1);
    CurrentDirectory in_dir(dir.Path());
    SelectModel(model);
    // The second round starts from the status and units that the first one left. Only ixsat.pas is
    // removed, so that its content must come from the current run; in the first round there is
    // nothing to remove, which std::filesystem::remove does not treat as an error.
    for (int run = 1; run <= 2; ++run) {
      std::filesystem::remove(dir / "ixsat.pas");
      PaintedTexts painted(form_->lblProgress);
      testing::ModalBoxWatch boxes;
      Click(form_->Button1);
      QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
      // Every status text of a file was painted while the run went on: the
      // label shows only the last one set once the run is over.
      QStringList expected = ProcessingTexts(model);
      QCOMPARE(expected.front(), first_status);
      QCOMPARE(expected.back(), QStringLiteral("Processing file: uranus 2020"));
      // Exact equality also says that the closing text has not been painted yet when the click
      // returns. It is already set in the label, but reaches the screen only once events are
      // handled, which the QTRY_COMPARE below does.
      QCOMPARE(painted.Texts(), expected);
      QCOMPARE(Status(*form_), QStringLiteral("Processing Complete..."));
      QTRY_COMPARE(painted.Texts().back(), QStringLiteral("Processing Complete..."));
      const QString ixsat = UnitText(dir / "ixsat.pas");
      QVERIFY(ixsat.contains(ixelem_line));
      QVERIFY(ixsat.endsWith(QStringLiteral("end.\r\n")));
      QVERIFY(UnitText(dir / "elsat.pas").endsWith(QStringLiteral("end.\r\n")));
    }
  }

  void inputDuringARunChangesNeitherItsModelNorStartsAnother() {
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
    CurrentDirectory in_dir(dir.Path());
    PaintedTexts painted(form_->lblProgress);
    bool clicked = false;
    // Clicks both controls from within the first paint of a file's status, that is, in the middle
    // of the run. The flag is set before the clicks, so a paint they cause does not click again.
    painted.on_paint = [&] {
      if (clicked || !Status(*form_).startsWith(QStringLiteral("Processing file"))) return;
      clicked = true;
      Click(form_->opHighPrec);
      Click(form_->Button1);
    };
    testing::ModalBoxWatch boxes;
    Click(form_->Button1);
    QVERIFY(clicked);
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
    // One list of Low texts and nothing more: a switch to High would bring in years before 1997,
    // and a second run would repeat the list.
    QCOMPARE(painted.Texts(), ProcessingTexts(PrecisionModel::Low));
    QCOMPARE(Status(*form_), QStringLiteral("Processing Complete..."));
  }

  // Another process holds the directory's lock: the window says it waits,
  // keeps handling its events, and a close gives the wait up and closes
  // the window, leaving the earlier units and no other file.
  void closeWhileWaitingForAnotherConversion() {
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
    testing::WriteBytes(dir / "ixsat.pas", "earlier ixsat");
    testing::WriteBytes(dir / "elsat.pas", "earlier elsat");
    // Taken after the data set and the earlier units are written, so the comparison at the end
    // reveals any file that the abandoned run added or removed.
    const std::set<std::string> before = testing::Listing(dir.Path());
    CurrentDirectory in_dir(dir.Path());
    HeldLock held(dir.Path());
    QVERIFY(held.Held());
    PaintedTexts painted(form_->lblProgress);
    bool close_posted = false;
    WhenWaiting(painted, close_posted, [this] { form_->close(); });
    testing::ModalBoxWatch boxes;
    Click(form_->Button1);
    // The lock was held until the click had returned, so it was the close that ended the wait and
    // not a free directory.
    held.Release();
    QVERIFY(close_posted);
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
    QVERIFY(!form_->isVisible());
    QCOMPARE(testing::ReadBytes(dir / "ixsat.pas"), std::string("earlier ixsat"));
    QCOMPARE(testing::ReadBytes(dir / "elsat.pas"), std::string("earlier elsat"));
    QCOMPARE(testing::Listing(dir.Path()), before);
  }

  // Input given while the run waits for another conversion is dropped: the
  // choice still shows the model the run converts, and the next Start
  // converts that model again.
  void inputWhileWaitingLeavesTheChoice_data() {
    // The mouse and the keyboard are tested apart, as they reach the radio button through
    // different events.
    QTest::addColumn<QString>("input");
    QTest::newRow("click on High") << "click";
    QTest::newRow("space on High") << "space";
  }
  void inputWhileWaitingLeavesTheChoice() {
    QFETCH(QString, input);
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
    CurrentDirectory in_dir(dir.Path());
    HeldLock held(dir.Path());
    QVERIFY(held.Held());
    PaintedTexts painted(form_->lblProgress);
    bool input_given = false;
    // The input is given first and the lock released after it, in the same turn of the event loop.
    // The input thus falls within the wait, and the run can then go on to its end within the Click
    // below.
    WhenWaiting(painted, input_given, [&] {
      if (input == QStringLiteral("click")) {
        Click(form_->opHighPrec);
      } else {
        QTest::keyClick(form_->opHighPrec, Qt::Key_Space);
      }
      held.Release();  // the other conversion ends
    });
    testing::ModalBoxWatch boxes;
    Click(form_->Button1);
    held.Release();
    QVERIFY(input_given);
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
    QCOMPARE(Status(*form_), QStringLiteral("Processing Complete..."));
    QVERIFY(form_->opLowPrec->isChecked());
    QVERIFY(!form_->opHighPrec->isChecked());
    // A new watcher with an empty list separates the texts of the second run from those of the
    // first.
    PaintedTexts next(form_->lblProgress);
    Click(form_->Button1);
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
    QVERIFY2(next.Texts().contains(ProcessingTexts(PrecisionModel::Low).front()),
             qPrintable(next.Texts().join(QLatin1Char('\n'))));
  }

  // A wait that runs out fails the run with one box, and the status line
  // shows again what it showed before Start, on the screen as well.
  void waitThatRunsOutShowsTheStatusOfBeforeStart_data() { StatusBeforeStartRows(); }
  void waitThatRunsOutShowsTheStatusOfBeforeStart() {
    QFETCH(bool, after_a_run);
    QFETCH(QString, status);
    const StatusScene scene(*this, after_a_run);
    const testing::TempDir& dir = scene.dir;
    QCOMPARE(Status(*form_), status);
    // Taken only after the scene is built: the scene's own run needs the same lock and would
    // otherwise have to wait for it.
    HeldLock held(dir.Path());
    QVERIFY(held.Held());
    // Shortens the wait to a fifth of a second for this form only. The lock stays held until the
    // click returns, so the wait has to run out.
    form_->lock_wait_ms = 200;
    PaintedTexts painted(form_->lblProgress);
    testing::ModalBoxWatch boxes;
    Click(form_->Button1);
    held.Release();
    QCOMPARE(boxes.Boxes().size(), std::size_t{1});
    QCOMPARE(Status(*form_), status);
    QVERIFY(painted.Texts().contains(QString::fromLatin1(TForm1::kWaitingText)));
    // The last text painted, not just the last one set: the earlier status has to be back on the
    // screen when the run has failed.
    QCOMPARE(painted.Texts().back(), status);
  }

  void enterClicksStartOnlyWhenItHasTheFocus() {
    // In the empty directory every started run ends in a failure box, so counting boxes tells
    // whether a key clicked Start.
    testing::TempDir dir;  // empty: a run fails at once
    CurrentDirectory in_dir(dir.Path());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->opLowPrec->setFocus(Qt::OtherFocusReason);
    {
      testing::ModalBoxWatch boxes;
      QTest::keyClick(form_->opLowPrec, Qt::Key_Return);
      QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
    }
    // Each key gets the focus set anew and a watch of its own, so its count starts at zero and
    // must reach exactly one.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      form_->Button1->setFocus(Qt::OtherFocusReason);
      testing::ModalBoxWatch boxes;
      QTest::keyClick(form_->Button1, key);
      QTRY_COMPARE(boxes.Boxes().size(), std::size_t{1});
    }
  }

  void missingFileShowsOneBoxAndKeepsTheFileStatus() {
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
    std::filesystem::remove(dir / "lowprec/jupiter.2004");
    CurrentDirectory in_dir(dir.Path());
    QString status_while_open;
    // The callback notes the status line while the watch handles the box. Together with the check
    // after the click, this shows that the file's name stays both during the box and after it.
    testing::ModalBoxWatch boxes([&] { status_while_open = Status(*form_); });
    Click(form_->Button1);
    QCOMPARE(boxes.Boxes().size(), std::size_t{1});
    const testing::ShownBox& box = boxes.Boxes().front();
    QCOMPARE(box.text, QStringLiteral("File not found."));
    QCOMPARE(box.title, forms::Application->Title());
    QCOMPARE(box.button_count, 1);
    QVERIFY(box.has_ok_button);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY(!box.has_parent);
    QCOMPARE(box.text_format, Qt::PlainText);
    QCOMPARE(status_while_open, QStringLiteral("Processing file: jupiter 2004"));
    QCOMPARE(Status(*form_), QStringLiteral("Processing file: jupiter 2004"));

    // After OK the window is usable again: the choice and Start work.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(form_->isEnabled());
    // Puts the missing file back, so that the second run can get through the whole data set.
    testing::WriteBytes(dir / "lowprec/jupiter.2004", testing::SampleCoefficientFile(2, 2004, 1));
    // Going to High and back proves that the radio buttons react again, and ends on Low, the model
    // whose files are there.
    SelectModel(PrecisionModel::High);
    SelectModel(PrecisionModel::Low);
    testing::ModalBoxWatch no_boxes;
    Click(form_->Button1);
    QVERIFY2(no_boxes.Boxes().empty(), qPrintable(no_boxes.Texts()));
    QCOMPARE(Status(*form_), QStringLiteral("Processing Complete..."));
  }

  void readOnlyUnitShowsAccessDeniedAndLeavesTheStatus_data() { StatusBeforeStartRows(); }
  void readOnlyUnitShowsAccessDeniedAndLeavesTheStatus() {
    QFETCH(bool, after_a_run);
    QFETCH(QString, status);
    const StatusScene scene(*this, after_a_run);
    const testing::TempDir& dir = scene.dir;
    // Written in both rows. After a complete run it replaces the unit that run produced, so both
    // rows fail on the same content.
    testing::WriteBytes(dir / "ixsat.pas", "unit ixsat;\r\n");
    QCOMPARE(::chmod((dir / "ixsat.pas").c_str(), 0444), 0);
    testing::ModalBoxWatch boxes;
    PaintedTexts painted(form_->lblProgress);
    Click(form_->Button1);
    QCOMPARE(boxes.Boxes().size(), std::size_t{1});
    QCOMPARE(boxes.Boxes().front().text, QStringLiteral("File access denied."));
    QCOMPARE(Status(*form_), status);
    // No paint may have shown another text, not even for a moment. The run must therefore be
    // refused before it sets the status of its first file.
    for (const QString& text : painted.Texts()) QCOMPARE(text, status);
  }

  void resizingMovesNoControl_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scroll_bars");
    // The client area measures 401 by 197. Both smaller sizes fall short in width and height, so
    // both bars are expected, while 800 by 600 exceeds it in both and needs none.
    QTest::newRow("smaller") << QSize(200, 100) << true;
    QTest::newRow("larger") << QSize(800, 600) << false;
    QTest::newRow("tiny") << QSize(20, 20) << true;
  }
  void resizingMovesNoControl() {
    QFETCH(QSize, size);
    QFETCH(bool, scroll_bars);
    std::vector<std::pair<QWidget*, QRect>> design;
    for (QWidget* control : form_->ClientArea()->findChildren<QWidget*>()) {
      design.emplace_back(control, control->geometry());
    }
    // Makes sure the geometry loops below have something to compare: with an empty list they would
    // pass without checking a control.
    QCOMPARE(design.size(), std::size_t{7});
    form_->resize(size);
    // The window system may apply a new size later than the call, so this handles events until it
    // has arrived.
    QTRY_COMPARE(form_->size(), size);
    for (const auto& [control, geometry] : design) {
      QCOMPARE(control->geometry(), geometry);
    }
    auto* scroll_area = form_->findChild<QScrollArea*>();
    QVERIFY(scroll_area != nullptr);
    QTRY_COMPARE(scroll_area->horizontalScrollBar()->isVisible(), scroll_bars);
    QTRY_COMPARE(scroll_area->verticalScrollBar()->isVisible(), scroll_bars);
    // Scroll bars take no part in the tab order.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->Button1->setFocus(Qt::OtherFocusReason);
    // Low is the choice at start, so Tab goes from Button1 to opLowPrec and straight back, with no
    // stop at a scroll bar in between.
    for (QWidget* expected :
         {static_cast<QWidget*>(form_->opLowPrec), static_cast<QWidget*>(form_->Button1)}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    form_->showMaximized();
    // Handles the events of the change to maximized before the geometries are compared once more.
    QTest::qWait(0);
    for (const auto& [control, geometry] : design) {
      QCOMPARE(control->geometry(), geometry);
    }
  }

  void longStatusTextIsCutNotWrapped() {
    const QString text = QStringLiteral("Processing file: ") + QString(200, QLatin1Char('W'));
    form_->lblProgress->setText(text);
    form_->repaint();
    // The label keeps its design size although the text needs far more than 265 pixels.
    QCOMPARE(form_->lblProgress->size(), QSize(265, 17));
    QCOMPARE(form_->lblProgress->text(), text);
    // The text runs on to the right edge (cut, not elided), on one line.
    const QImage image = form_->lblProgress->grab().toImage();
    const QColor background = form_->lblProgress->palette().color(QPalette::Window);
    // Looks for a pixel that differs from the background; x1 and y1 are exclusive. The limits are
    // taken from the image and not from the label, as a grabbed image is larger on a display with
    // a pixel ratio above 1.
    const auto ink_in = [&](int x0, int x1, int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          if (image.pixelColor(x, y) != background) return true;
        }
      }
      return false;
    };
    const int width = image.width();
    const int height = image.height();
    // At 265 pixels the strip is 265 / 20 = 13 columns wide, from 252 to 264, so text has to be
    // drawn right up to the edge. The next check looks at the upper half, rows 0 to 7 of 17.
    QVERIFY(ink_in(width - width / 20, width, 0, height));
    QVERIFY(ink_in(0, width, 0, height / 2));
  }
};

}  // namespace keldo

// Creates the QApplication before the test object, so the forms::TApplication made in
// initTestCase() and every form live within its lifetime.
QTEST_MAIN(keldo::MainWindowTest)
#include "main_window_test.moc"
