// The window on a real X server without a window manager (see
// xvfb_test.sh): the keypad's Enter on Start, a click at the right end of a
// radio button's rectangle, the keyboard focus at start-up and after the
// failure box, a folder dropped onto the window, and the folder dialog at a
// start in a directory without coefficient sets.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "gui/data_folder.hpp"
#include "gui/forms/qt/application.hpp"
#include "gui/modal_box_watch.hpp"
#include "gui/tavrune1.hpp"
#include "gui/window_start.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/current_directory.hpp"
#include "support/temp_dir.hpp"

namespace keldo {

namespace {

QString Text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

using testing::CurrentDirectory;

// Sends a drag of `data` over `window` and drops it; returns whether the
// drag was accepted on entering and the drop on dropping.
std::pair<bool, bool> DragAndDrop(QWidget& window, const QMimeData& data) {
  const QPoint at(200, 100);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Answers the next modal QFileDialog: chooses `folder`, or cancels when it
// is empty. Records whether one was shown.
class FolderDialogAnswer {
 public:
  explicit FolderDialogAnswer(QString folder) : folder_(std::move(folder)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  bool Shown() const { return shown_; }
  QString Title() const { return title_; }

 private:
  void Look() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || shown_) return;
    shown_ = true;
    title_ = dialog->windowTitle();
    if (folder_.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(folder_);
      dialog->selectFile(folder_);
      static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept()
    }
  }

  QString folder_;
  QTimer timer_;
  bool shown_ = false;
  QString title_;
};

}  // namespace

class WindowInputTest : public QObject {
  Q_OBJECT

  std::unique_ptr<forms::TApplication> application_;
  testing::UnexpectedBoxGuard unexpected_boxes_;

  void ShowForm() {
    application_->CreateForm(Form1);
    application_->ShowMainForm();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    application_ = std::make_unique<forms::TApplication>();
    ShowForm();
  }
  void cleanupTestCase() { application_.reset(); }

  void windowTakesTheFocusWithoutAWindowManager() {
    QTRY_VERIFY(Form1->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Button1));
  }

  void keypadEnterClicksStartAndTheFocusComesBack() {
    testing::TempDir empty;  // no lowprec: the run fails at once
    const CurrentDirectory inside(empty.Path());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Button1));
    testing::ModalBoxWatch watch;
    QTest::keyClick(Form1->Button1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(watch.Boxes().size(), std::size_t{1});
    QCOMPARE(watch.Boxes().front().text, QStringLiteral("Invalid filename."));
    // With no window manager nothing but the program gives the focus back.
    QTRY_VERIFY(Form1->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Button1));
  }

  void theWholeRectangleOfARadioButtonSelectsIt_data() {
    QTest::addColumn<int>("x");
    QTest::newRow("after the caption") << 200;
    QTest::newRow("right end") << 264;
  }
  void theWholeRectangleOfARadioButtonSelectsIt() {
    QFETCH(int, x);
    QTest::mouseClick(Form1->opHighPrec, Qt::LeftButton, {}, QPoint(x, 8));
    QVERIFY(Form1->opHighPrec->isChecked());
    QVERIFY(!Form1->opLowPrec->isChecked());
    QTest::mouseClick(Form1->opLowPrec, Qt::LeftButton, {}, QPoint(x, 8));
    QVERIFY(Form1->opLowPrec->isChecked());
    QVERIFY(!Form1->opHighPrec->isChecked());
  }

  void aDroppedFolderIsTheFolderOfTheNextRuns() {
    testing::TempDir before;
    testing::TempDir dropped;
    std::filesystem::create_directory(dropped / "lowprec");
    const CurrentDirectory inside(before.Path());
    gui::AcceptDroppedFolders();
    QVERIFY(Form1->acceptDrops());

    // A file, two folders or a remote folder are refused.
    testing::WriteBytes(dropped / "ixsat.pas", "unit ixsat;");
    const auto file = Urls({QUrl::fromLocalFile(Text(dropped / "ixsat.pas"))});
    const auto two =
        Urls({QUrl::fromLocalFile(Text(dropped.Path())), QUrl::fromLocalFile(Text(before.Path()))});
    const auto remote = Urls({QUrl(QStringLiteral("https://example.invalid/data/"))});
    for (const QMimeData* refused : {file.get(), two.get(), remote.get()}) {
      const auto [entered, dropped_in] = DragAndDrop(*Form1, *refused);
      QVERIFY(!entered);
      QVERIFY(!dropped_in);
    }
    QTest::qWait(10);
    QCOMPARE(QDir::currentPath(), QDir(Text(before.Path())).canonicalPath());

    const auto folder = Urls({QUrl::fromLocalFile(Text(dropped.Path()))});
    const auto [entered, dropped_in] = DragAndDrop(*Form1, *folder);
    QVERIFY(entered);
    QVERIFY(dropped_in);
    QTRY_COMPARE(QDir::currentPath(), QDir(Text(dropped.Path())).canonicalPath());
  }

  // A folder whose name is not UTF-8 (here Latin-1 bytes), dropped from a
  // file manager, which sends the name's bytes percent-encoded: the window
  // opens it by those bytes, as it does given on the command line.
  void aDroppedFolderOpensByTheBytesOfItsName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("Latin-1 e acute") << QByteArray("caf\xe9") << QByteArray("caf%E9");
    QTest::newRow("lone continuation byte")
        << QByteArray("data\x80set") << QByteArray("data%80set");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("caf%C3%A9");
  }
  void aDroppedFolderOpensByTheBytesOfItsName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    testing::TempDir before;
    testing::TempDir base;
    const std::filesystem::path folder = base / name.toStdString();
    std::filesystem::create_directories(folder / "lowprec");
    const CurrentDirectory inside(before.Path());
    gui::AcceptDroppedFolders();
    const std::filesystem::path canonical_base = std::filesystem::canonical(base.Path());
    QMimeData data;
    data.setData(
        QStringLiteral("text/uri-list"),
        "file://" + QByteArray::fromStdString(canonical_base.string()) + "/" + encoded + "\r\n");
    const auto [entered, dropped_in] = DragAndDrop(*Form1, data);
    QVERIFY(entered);
    QVERIFY(dropped_in);
    testing::ModalBoxWatch boxes;
    QTRY_COMPARE(std::filesystem::current_path().native(),
                 (canonical_base / name.toStdString()).native());
    QVERIFY2(boxes.Boxes().empty(), qPrintable(boxes.Texts()));
  }

  void startUpAsksForTheFolderWhenTheDirectoryHoldsNoData_data() {
    QTest::addColumn<bool>("holds_data");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("no data, folder chosen") << false << false;
    QTest::newRow("no data, cancelled") << false << true;
    QTest::newRow("data here") << true << false;
  }
  void startUpAsksForTheFolderWhenTheDirectoryHoldsNoData() {
    QFETCH(bool, holds_data);
    QFETCH(bool, cancel);
    testing::TempDir start;
    testing::TempDir chosen;
    std::filesystem::create_directory(chosen / "higprec");
    if (holds_data) std::filesystem::create_directory(start / "lowprec");
    const CurrentDirectory inside(start.Path());
    const FolderDialogAnswer answer(cancel ? QString() : Text(chosen.Path()));
    gui::AskForDataFolderIfNone();
    QCOMPARE(answer.Shown(), !holds_data);
    if (!holds_data) QCOMPARE(answer.Title(), QStringLiteral("Open a Data Folder"));
    const bool moved = !holds_data && !cancel;
    QCOMPARE(QDir::currentPath(), QDir(Text(moved ? chosen.Path() : start.Path())).canonicalPath());
  }
};

}  // namespace keldo

QTEST_MAIN(keldo::WindowInputTest)
#include "window_input_test.moc"
