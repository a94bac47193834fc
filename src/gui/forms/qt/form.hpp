// TForm: a top-level window built from a stored design (forms/design.hpp),
// on Qt Widgets.
//
// A derived form calls CreateFromDesign(), which creates the design's
// controls on ClientArea() in the design's order, named as the design names
// them, and takes over what it stores for the window itself:
// - the caption;
// - the window's position on the screen, frame included, kept as stored
//   (the form is neither centred nor cascaded);
// - the window's outer size, frame included where the window system
//   reports its frame (otherwise the client size);
// - the font in points, turned into a pixel height at the design's
//   resolution, and the display scaling rule (ScaleForDisplay) for the
//   display the form is created on;
// - the tab order (FocusOrder);
// - a button's click handler by name, one of `handlers`; a name without a
//   handler is a fault of the program and throws std::logic_error.
//
// A derived form may refuse a close for now by overriding CloseQuery.
//
// The controls keep their stored positions and sizes whatever the window's
// size: when the client area is smaller than the controls need, the window
// shows scroll bars. Form and controls show the button-face colour.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <string_view>

#include "gui/forms/design.hpp"
#include "gui/forms/qt/controls.hpp"
#include "gui/forms/qt/design_scaling.hpp"

class QScrollArea;

namespace keldo::forms {

class TForm : public QWidget {
  Q_OBJECT
 public:
  explicit TForm(QWidget* parent = nullptr);

  // The surface that carries the design's controls.
  QWidget* ClientArea() const noexcept { return client_; }

  // The factor the display scaling rule applied to the controls.
  ScaleFactor DesignScale() const noexcept { return scale_; }

  // Repaints the window and every child with a pending change before it
  // returns, handling no other event.
  void Repaint() { repaint(); }

  // Asks the window to close, as the user would; CloseQuery decides.
  void Close() { close(); }

  struct EventBinding {
    const char* handler_name;
    TNotifyEvent handler;
  };

 protected:
  void CreateFromDesign(const FormDesign& design, std::initializer_list<EventBinding> handlers);

  // The control of the design named `name`, of the kind the design gives.
  template <class Control>
  Control* FindControl(std::string_view name) const {
    return client_->findChild<Control*>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  }

  // Asked when the window is to be closed (by the user or the window
  // system); false keeps it open. Every close is allowed by default.
  virtual bool CloseQuery() { return true; }

  bool event(QEvent* event) override;

 private:
  void CreateControls(const FormDesign& design, std::initializer_list<EventBinding> handlers);
  void SetTabOrder(const FormDesign& design);
  void FitOuterSize();

  QScrollArea* scroll_area_;
  QWidget* client_;
  QSize outer_size_;
  ScaleFactor scale_;
  bool outer_size_fitted_ = false;
};

}  // namespace keldo::forms
