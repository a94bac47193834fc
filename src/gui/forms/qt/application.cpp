#include "gui/forms/qt/application.hpp"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "gui/forms/application_title.hpp"
#include "gui/forms/qt/display_text.hpp"

namespace keldo::forms {

TApplication* Application = nullptr;

namespace {

// Free fonts of about the same shape, in order of preference, for the
// designs' "MS Sans Serif", which free systems do not have.
void SubstituteDesignFonts() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
}

// The stored designs are laid out for the classic look, in which a group
// box's caption stands on its frame line; the toolkit's "Windows" style
// draws that look. A style the user asks for by QT_STYLE_OVERRIDE wins.
void UseDesignStyle() {
  if (qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) return;
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
}

}  // namespace

QString TApplication::TitleOf(const QString& path) {
  const std::u16string title =
      ApplicationTitle(path.toStdU16String(), [](std::u16string_view text) {
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
            .toLower()
            .toStdU16String();
      });
  return QString::fromStdU16String(title);
}

TApplication::TApplication() : title_(TitleOf(QCoreApplication::applicationFilePath())) {
  SubstituteDesignFonts();
  UseDesignStyle();
  const QDir icon_images(QStringLiteral(":/icons/MAINICON"));
  for (const QString& image : icon_images.entryList(QDir::Files)) {
    icon_.addFile(icon_images.filePath(image));
  }
  if (!icon_.isNull()) QApplication::setWindowIcon(icon_);
  SetFailureBox([this](const std::string& box_text) { ShowFailureBox(box_text); });
  Application = this;
}

TApplication::~TApplication() {
  forms_.clear();
  if (Application == this) {
    SetFailureBox({});
    Application = nullptr;
  }
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) { forms_.push_back(std::move(form)); }

void TApplication::ShowMainForm() {
  QWidget* main_form = MainForm();
  if (main_form == nullptr) return;
  main_form->show();
  main_form->activateWindow();
}

int TApplication::Run() {
  if (MainForm() == nullptr) return 0;
  // The main form is the program's only window: closing it ends the loop.
  ShowMainForm();
  return QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

namespace {

// Drops what a user's hand gives a window: mouse buttons, wheel, keys, a
// drag and drop.
class InputDrop : public QObject {
 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void TApplication::ProcessMessagesDroppingInput() {
  InputDrop drop;
  QCoreApplication::instance()->installEventFilter(&drop);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&drop);
}

void TApplication::ShowFailureBox(const std::string& box_text) {
  QMessageBox box(QMessageBox::Critical, title_, DisplayText(box_text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  const QPointer<QWidget> active_before = QApplication::activeWindow();
  box.exec();
  QWidget* active_again = active_before != nullptr ? active_before.data() : MainForm();
  if (active_again != nullptr && active_again->isVisible()) active_again->activateWindow();
}

}  // namespace keldo::forms
