/*
 * Turns a FormDesign into a live window: a scroll area fills the form and holds the client widget
 * that carries the controls. CreateFromDesign works out the scale first, CreateControls applies it
 * to each control, SetTabOrder then looks the finished widgets up by name, and the client is sized
 * to what they cover. From then on event drives the form: it asks CloseQuery on a close and calls
 * FitOuterSize on shows and moves until the frame is known. outer_size_ carries the stored size
 * from creation to that fit.
 */
#include "gui/forms/qt/form.hpp"

#include <QEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/forms/tab_order.hpp"

namespace keldo::forms {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the design's controls reach to: the size the client area needs.
QSize ControlsExtent(const QWidget& client) {
  // right() is left + width - 1, hence the + 1: a control at 8, 75 wide, reaches to 83. Nested
  // controls are left out, as their geometry is relative to their own parent.
  QSize extent(0, 0);
  for (const QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    extent =
        extent.expandedTo(QSize(control->geometry().right() + 1, control->geometry().bottom() + 1));
  }
  return extent;
}

}  // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent), scroll_area_(new QScrollArea(this)), client_(new QWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetNoConstraint);  // no size limits
  layout->addWidget(scroll_area_);
  scroll_area_->setFrameShape(QFrame::NoFrame);
  scroll_area_->setFocusPolicy(Qt::NoFocus);
  // The client keeps its own size, so a smaller window gets scroll bars instead of squeezing it.
  scroll_area_->setWidgetResizable(false);
  scroll_area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_area_->setWidget(client_);
}

void TForm::CreateFromDesign(const FormDesign& design,
                             std::initializer_list<EventBinding> handlers) {
  setObjectName(Text(design.name));
  client_->setObjectName(Text(design.name));
  setWindowTitle(Text(design.caption));
  outer_size_ = QSize(design.width, design.height);

  const QString face = Text(design.font.name);
  const QScreen* display = screen();
  const DesignScaling scaling = ScaleForDisplay(
      design, face, display != nullptr ? qRound(display->logicalDotsPerInchY()) : 0);
  // Must be set before CreateControls, which reads it for each control; the window's own size and
  // position are used unscaled.
  scale_ = scaling.controls;
  CreateControls(design, handlers);
  SetTabOrder(design);
  QFont font(face);
  font.setPixelSize(scaling.font_height);
  setFont(font);
  client_->setFont(font);

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  client_->setAutoFillBackground(true);

  client_->resize(ControlsExtent(*client_));
  move(design.left, design.top);
  resize(outer_size_);
}

void TForm::CreateControls(const FormDesign& design, std::initializer_list<EventBinding> handlers) {
  for (const ControlDesign& stored : design.controls) {
    const ControlDesign control = Scaled(stored, scale_);
    // A parent other than the form must come earlier in design.controls than its children, since
    // it has to exist when they are made; otherwise this throws.
    QWidget* parent =
        control.parent == design.name ? client_ : FindControl<QWidget>(control.parent);
    if (parent == nullptr) {
      throw std::logic_error("the design places " + std::string(control.name) +
                             " on an unknown parent " + std::string(control.parent));
    }
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Button: {
        auto* button = new TButton(parent);
        button->setText(Text(control.caption));
        button->OnClick = HandlerNamedBy(control, handlers);
        widget = button;
        break;
      }
      case ControlKind::Panel:
        widget = new TPanel(parent);
        break;
      case ControlKind::GroupBox:
        widget = new TGroupBox(parent);
        static_cast<TGroupBox*>(widget)->setTitle(Text(control.caption));
        break;
      case ControlKind::RadioGroup:
        widget = new TRadioGroup(parent);
        static_cast<TRadioGroup*>(widget)->setTitle(Text(control.caption));
        break;
      case ControlKind::Label:
        widget = new TLabel(parent);
        static_cast<TLabel*>(widget)->setText(Text(control.caption));
        break;
      case ControlKind::RadioButton: {
        auto* radio = new TRadioButton(parent);
        radio->setText(Text(control.caption));
        // Siblings exclude each other, so if several are stored as checked, the last one created
        // stays selected.
        radio->setChecked(control.checked);
        widget = radio;
        break;
      }
    }
    widget->setObjectName(Text(control.name));
    widget->setGeometry(control.left, control.top, control.width, control.height);
  }
}

void TForm::SetTabOrder(const FormDesign& design) {
  std::vector<QWidget*> order;
  for (const ControlDesign* control : FocusOrder(design)) {
    order.push_back(FindControl<QWidget>(control->name));
  }
  // Each call places one widget after another, so the pairs run front to back: A, B, C gives (A,
  // B), then (B, C). Fewer than two controls need no call.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool TForm::event(QEvent* event) {
  // A close the form refuses for now stays open; the form closes itself
  // later when it is ready.
  if (event->type() == QEvent::Close && !CloseQuery()) {
    // Returning here keeps the event from QWidget, and its ignored state tells Qt to leave the
    // window open.
    event->ignore();
    return true;
  }
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) FitOuterSize();
  return handled;
}

void TForm::FitOuterSize() {
  // The stored size includes the frame, which the window system reports
  // only once the window is on the screen.
  if (outer_size_fitted_ || !isWindow() || windowState() != Qt::WindowNoState) return;
  const QWindow* window = windowHandle();
  if (window == nullptr) return;
  const QMargins frame = window->frameMargins();
  // No frame reported yet: the flag stays clear, so a later show or move tries again.
  if (frame.isNull()) return;
  // Fits once only, so a size the user chooses later is kept. With 400 x 300 stored and a frame of
  // 4 left, right and bottom and 24 on top, the client becomes 392 x 272.
  outer_size_fitted_ = true;
  resize(outer_size_.width() - frame.left() - frame.right(),
         outer_size_.height() - frame.top() - frame.bottom());
}

}  // namespace keldo::forms
