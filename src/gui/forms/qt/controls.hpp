// The controls of a form: push button, panel, group box, label, radio group
// and radio button, on Qt Widgets.
//
// Each control takes its position, size, caption and settings from the
// form's stored design (design.hpp); what the toolkit does not do by itself
// is here:
// - TButton raises OnClick through DispatchEvent, so that a failure of the
//   handler reaches the failure display and never the toolkit's event loop;
//   Enter (Return or the keypad's Enter) and the space bar on a focused
//   button click it, as a mouse click.
//   It is never a default button.
// - TRadioButton is a tab stop exactly while it is selected. Radio buttons
//   with the same parent exclude each other. A click anywhere in its
//   rectangle selects it, not only on its circle and caption.
// - TLabel shows plain text only, opaque, at its fixed size: never wrapped,
//   cut at its right edge.
// - TPanel, TGroupBox and TRadioGroup are frames that take no focus. A
//   TRadioGroup here holds no items: it is a captioned frame only.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string_view>

namespace keldo::forms {

// What raises an event.
using TObject = QObject;

// An event handler; its argument is the control that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TButton(QWidget* parent = nullptr);

  TNotifyEvent OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RaiseClick();
};

class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);
};

class TGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit TGroupBox(QWidget* parent = nullptr);
};

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);
};

class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);

  // Shows one of the core's 8-bit texts (DisplayText).
  void SetCaption(std::string_view eight_bit_text);
};

class TRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit TRadioButton(QWidget* parent = nullptr);

  bool Checked() const { return isChecked(); }

 protected:
  bool hitButton(const QPoint& position) const override;

 private:
  void UpdateTabStop(bool checked);
};

}  // namespace keldo::forms
