// ModalBoxWatch: sees the failure message boxes a test provokes and closes
// them with their OK button, as a user would.
//
// While it is armed, it looks for an application-modal QMessageBox each time
// the box's own event loop runs; it records what the box shows and clicks
// OK. It needs no seam in the code under test: the box found is the real one.
//
// UnexpectedBoxGuard: fails the running test at once, with the box's text,
// when a message box opens while no ModalBoxWatch is armed, and closes it;
// without it the box would wait for a click that never comes and the test
// would hang until it is killed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace keldo::testing {

// The application-modal message box on screen now, or null.
inline QMessageBox* OpenMessageBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box != nullptr && box->isVisible() ? box : nullptr;
}

// Closes a box with its OK button, as a user would, or rejects it when it
// has none.
inline void CloseMessageBox(QMessageBox& box) {
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box.reject();
  }
}

struct ShownBox {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int button_count = 0;
  bool has_ok_button = false;
  Qt::WindowModality modality = Qt::NonModal;
  bool has_parent = true;
  Qt::TextFormat text_format = Qt::AutoText;
};

class ModalBoxWatch {
 public:
  // `while_open` runs while each box is open, before it is closed.
  explicit ModalBoxWatch(std::function<void()> while_open = {})
      : while_open_(std::move(while_open)) {
    ++armed_;
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  ~ModalBoxWatch() {
    timer_.stop();
    --armed_;
  }
  ModalBoxWatch(const ModalBoxWatch&) = delete;
  ModalBoxWatch& operator=(const ModalBoxWatch&) = delete;

  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  // The texts of the boxes seen, one a line: what a test that expects none
  // shows when it fails.
  QString Texts() const {
    QStringList texts;
    for (const ShownBox& box : boxes_) texts.append(box.text);
    return texts.join(QLatin1Char('\n'));
  }

  static bool AnyArmed() noexcept { return armed_ > 0; }

 private:
  void Look() {
    QMessageBox* box = OpenMessageBox();
    if (box == nullptr) return;
    ShownBox shown;
    shown.text = box->text();
    shown.title = box->windowTitle();
    shown.icon = box->icon();
    shown.button_count = static_cast<int>(box->buttons().size());
    shown.has_ok_button = box->button(QMessageBox::Ok) != nullptr;
    shown.modality = box->windowModality();
    shown.has_parent = box->parentWidget() != nullptr;
    shown.text_format = box->textFormat();
    boxes_.push_back(shown);
    if (while_open_) while_open_();
    CloseMessageBox(*box);
  }

  inline static int armed_ = 0;
  std::function<void()> while_open_;
  QTimer timer_;
  std::vector<ShownBox> boxes_;
};

class UnexpectedBoxGuard {
 public:
  // Needs the QApplication to exist.
  UnexpectedBoxGuard() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  UnexpectedBoxGuard(const UnexpectedBoxGuard&) = delete;
  UnexpectedBoxGuard& operator=(const UnexpectedBoxGuard&) = delete;

 private:
  void Look() {
    if (ModalBoxWatch::AnyArmed()) return;
    QMessageBox* box = OpenMessageBox();
    if (box == nullptr) return;
    const QByteArray failure = "unexpected message box: " + box->text().toUtf8();
    CloseMessageBox(*box);
    QTest::qFail(failure.constData(), __FILE__, __LINE__);
  }

  QTimer timer_;
};

}  // namespace keldo::testing
