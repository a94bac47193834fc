// TForm: a top-level window built from a stored design (design.hpp), on the
// Win32 API.
//
// A derived form calls CreateFromDesign(), which registers a window class
// for the form ("T" and the design's name), creates the window owned by the
// application's window and every control of the design in it, and takes
// over what the design stores for the window:
// - the caption; the position on the screen and the outer size, border and
//   caption bar included, exactly as stored;
// - a sizeable border with system menu, minimize and maximize buttons; the
//   controls keep their places whatever the size, and scroll bars appear
//   when the client area is smaller than the controls need;
// - the button-face colour behind the form and every control, the design's
//   font on every control (WM_SETFONT);
// - the display scaling rule (ScaleDesign) for the display the window is
//   created on, with the font measured by MeasureTextHeight;
// - the tab order: the children of each parent in their tab order (the
//   frames, which take no focus, stacked below the controls they hold);
// - a button's click handler by name, one of `handlers`; a name without a
//   handler is a fault of the program and throws std::logic_error.
//
// Tab and Shift+Tab move the focus among the tab stops and Enter clicks the
// focused push button (the message loop hands keys to IsDialogMessageW);
// Enter does nothing while a radio button has the focus. The form keeps the
// focused control while it is inactive and gives it back when it becomes
// active again. Closing the main form ends the message loop. A derived form
// may refuse a close for now by overriding CloseQuery.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "gui/forms/backend.hpp"
#include "gui/forms/design.hpp"
#include "gui/forms/design_scaling.hpp"
#include "gui/forms/win32/controls.hpp"

namespace keldo::forms {

class TForm;

// What the forms take from the application object above them, which fills
// it in for its life (so that the forms need not include it): the window
// that owns every form and carries the taskbar button, the icons of the
// forms' window classes, and the main form, whose close ends the message
// loop and whose minimize minimizes the application.
struct FormsOwner {
  HWND window = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  std::function<const TForm*()> main_form;
};
FormsOwner& Owner();

class TForm : public TObject {
 public:
  TForm() = default;
  ~TForm() override;

  HWND Handle() const noexcept { return handle_; }

  // Marks the whole client area for repainting, then paints the form and
  // every child with a pending change before it returns, without handling
  // any other message.
  void Repaint();

  // Asks the window to close, as the user would, once the message loop
  // takes the request; CloseQuery decides.
  void Close();

  ScaleFactor DesignScale() const noexcept { return scale_; }

  // Takes files dropped on the window (DragAcceptFiles): a drop of one
  // folder calls `dropped` with it (WM_DROPFILES comes once the drop has
  // ended); any other drop is refused.
  void AcceptFolderDrops(FolderDropped dropped);

  // The design's controls, in its order.
  const std::vector<std::unique_ptr<TControl>>& Controls() const noexcept { return controls_; }
  TControl* Find(std::string_view name) const;
  TControl* FindByHandle(HWND handle) const;

  // The control that has (or, while the form is inactive, will get back)
  // the keyboard focus.
  HWND FocusedControl() const noexcept { return focused_; }

  struct EventBinding {
    const char* handler_name;
    TNotifyEvent handler;
  };

  // The height of the digit zero in the font `face` of `pixel_height`
  // pixels: what the scaling rule measures.
  static int MeasureTextHeight(std::wstring_view face, int pixel_height);

 protected:
  void CreateFromDesign(const FormDesign& design, std::initializer_list<EventBinding> handlers);

  template <class Control>
  Control* FindControl(std::string_view name) const {
    return dynamic_cast<Control*>(Find(name));
  }

  // Asked when the window is to be closed (by the user or the window
  // system); false keeps it open. Every close is allowed by default.
  virtual bool CloseQuery() { return true; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WPARAM wparam, LPARAM lparam);
  void UpdateScrollBars();
  void Scroll(int bar, WPARAM wparam);
  HWND FirstTabStop() const;
  bool IsMainForm() const;

  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<std::unique_ptr<TControl>> controls_;
  SIZE extent_{0, 0};  // where the controls reach to in the client area
  POINT scrolled_{0, 0};
  ScaleFactor scale_;
  HWND focused_ = nullptr;
  FolderDropped folder_dropped_;
};

}  // namespace keldo::forms
