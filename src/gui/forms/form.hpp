// TForm: a top-level window built from a stored design (a Qt Designer file).
//
// A derived form puts its design on ClientArea() with the generated
// setupUi() and then calls AdoptDesign(), which takes over what the design
// stores for the window itself, as dynamic properties and settings of the
// design's top-level widget:
// - its window title: the form's caption;
// - "Left", "Top": the window's position on the screen, frame included,
//   kept as stored (the form is neither centred nor cascaded);
// - its size: the window's outer size, frame included where the window
//   system reports its frame (otherwise the client size);
// - its font in points, turned into a pixel height at "PixelsPerInch";
//   "PixelsPerInch" drives the display scaling rule (ScaleForDisplay), which
//   measures the font at hand rather than taking the stored "TextHeight";
// - "OnClick" on a TButton: the name of the form's handler for its clicks,
//   one of `handlers`; a name without a handler is a fault of the program
//   and throws std::logic_error.
//
// A derived form may refuse a close for now by overriding CloseQuery.
//
// The controls keep their stored positions and sizes whatever the window's
// size: when the client area is smaller than the controls need, the window
// shows scroll bars. Form and controls show the button-face colour.
#pragma once

#include <QSize>
#include <QWidget>
#include <initializer_list>

#include "gui/forms/controls.hpp"
#include "gui/forms/design_scaling.hpp"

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

  struct EventBinding {
    const char* handler_name;
    TNotifyEvent handler;
  };

 protected:
  void AdoptDesign(std::initializer_list<EventBinding> handlers);

  // Asked when the window is to be closed (by the user or the window
  // system); false keeps it open. Every close is allowed by default.
  virtual bool CloseQuery() { return true; }

  bool event(QEvent* event) override;

 private:
  void BindEvents(std::initializer_list<EventBinding> handlers);
  void FitOuterSize();

  QScrollArea* scroll_area_;
  QWidget* client_;
  QSize outer_size_;
  ScaleFactor scale_;
  bool outer_size_fitted_ = false;
};

}  // namespace keldo::forms
