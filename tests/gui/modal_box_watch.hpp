// ModalBoxWatch: sees the failure message boxes a test provokes and closes
// them with their OK button, as a user would.
//
// While it is armed, it looks for an application-modal QMessageBox each time
// the box's own event loop runs; it records what the box shows and clicks
// OK. It needs no seam in the code under test: the box found is the real one.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace keldo::testing {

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
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  ~ModalBoxWatch() { timer_.stop(); }
  ModalBoxWatch(const ModalBoxWatch&) = delete;
  ModalBoxWatch& operator=(const ModalBoxWatch&) = delete;

  const std::vector<ShownBox>& Boxes() const { return boxes_; }

 private:
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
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
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  }

  std::function<void()> while_open_;
  QTimer timer_;
  std::vector<ShownBox> boxes_;
};

}  // namespace keldo::testing
