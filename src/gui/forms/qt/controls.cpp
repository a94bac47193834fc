#include "gui/forms/qt/controls.hpp"

#include <QKeyEvent>

#include "gui/forms/failure_dispatch.hpp"
#include "gui/forms/qt/display_text.hpp"

namespace keldo::forms {

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, &TButton::RaiseClick);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  // Outside a dialog the toolkit's button ignores Enter; a focused button
  // here is clicked by it, the main keyboard's Return and the keypad's
  // Enter (which comes with the keypad modifier) alike.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void TButton::RaiseClick() {
  if (!OnClick) return;
  DispatchEvent([this] { OnClick(this); });
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::NoFocus);
  // A raised bevel one pixel wide and no border line.
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setLineWidth(1);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) { setFocusPolicy(Qt::NoFocus); }

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) { setFocusPolicy(Qt::NoFocus); }

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAutoFillBackground(true);  // opaque: a shorter text replaces a longer one
}

void TLabel::SetCaption(std::string_view eight_bit_text) { setText(DisplayText(eight_bit_text)); }

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) {
  setAutoExclusive(true);
  UpdateTabStop(isChecked());
  connect(this, &QAbstractButton::toggled, this, &TRadioButton::UpdateTabStop);
}

bool TRadioButton::hitButton(const QPoint& position) const {
  // The toolkit reacts only on the circle and the caption's text.
  return rect().contains(position);
}

void TRadioButton::UpdateTabStop(bool checked) {
  // A click still focuses an unselected button; only Tab passes it by.
  setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace keldo::forms
