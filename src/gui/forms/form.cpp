#include "gui/forms/form.hpp"

#include <QEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>
#include <string>

namespace keldo::forms {

namespace {

int IntegerProperty(const QWidget& widget, const char* name, int absent) {
  const QVariant value = widget.property(name);
  return value.isValid() ? value.toInt() : absent;
}

// Where the design's controls reach to: the size the client area needs.
QSize ControlsExtent(const QWidget& client) {
  QSize extent(0, 0);
  for (const QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    extent = extent.expandedTo(QSize(control->geometry().right() + 1,
                                     control->geometry().bottom() + 1));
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
  // The client area keeps the size given to it, so a smaller window scrolls over the controls
  // instead of squeezing them.
  scroll_area_->setWidgetResizable(false);
  scroll_area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The scroll area takes ownership of client_, which was made without a parent.
  scroll_area_->setWidget(client_);
}

void TForm::AdoptDesign(std::initializer_list<EventBinding> handlers) {
  const DesignResolution design{IntegerProperty(*client_, "PixelsPerInch", 96)};

  setWindowTitle(client_->windowTitle());
  client_->setWindowTitle(QString());
  outer_size_ = client_->size();

  // The design's font is in points at the design's resolution; the form
  // keeps its height in pixels from then on.
  QFont font = client_->font();
  if (font.pointSize() > 0) {
    font.setPixelSize(MulDiv(font.pointSize(), design.pixels_per_inch, 72));
  }
  const QScreen* display = screen();
  const int display_pixels_per_inch =
      display != nullptr ? qRound(display->logicalDotsPerInchY()) : design.pixels_per_inch;
  scale_ = ScaleForDisplay(*client_, font, design, display_pixels_per_inch);
  setFont(font);
  client_->setFont(font);

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  client_->setAutoFillBackground(true);

  client_->resize(ControlsExtent(*client_));
  BindEvents(handlers);

  move(IntegerProperty(*client_, "Left", 0), IntegerProperty(*client_, "Top", 0));
  resize(outer_size_);
}

void TForm::BindEvents(std::initializer_list<EventBinding> handlers) {
  for (TButton* button : client_->findChildren<TButton*>()) {
    const QVariant name = button->property("OnClick");
    if (!name.isValid()) continue;
    const QByteArray wanted = name.toString().toLatin1();
    button->OnClick = nullptr;
    for (const EventBinding& binding : handlers) {
      if (wanted == binding.handler_name) button->OnClick = binding.handler;
    }
    if (!button->OnClick) {
      throw std::logic_error("the form has no handler " + wanted.toStdString() + " for " +
                             button->objectName().toStdString());
    }
  }
}

bool TForm::event(QEvent* event) {
  // A close the form refuses for now stays open; the form closes itself
  // later when it is ready.
  if (event->type() == QEvent::Close && !CloseQuery()) {
    // An ignored close event leaves the window open; the base class does not see it.
    event->ignore();
    return true;
  }
  const bool handled = QWidget::event(event);
  // The frame may still be unknown at the first show, so each move tries again until the fit is
  // done.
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
  // No frame reported yet: the flag stays false and a later event tries again.
  if (frame.isNull()) return;
  // The fit happens once, so a size the user chooses later is not undone.
  outer_size_fitted_ = true;
  // An outer width of 400 with 4 pixels of frame on either side leaves 392 for the window's inner
  // width.
  resize(outer_size_.width() - frame.left() - frame.right(),
         outer_size_.height() - frame.top() - frame.bottom());
}

}  // namespace keldo::forms
