#include "gui/forms/win32/controls.hpp"

#include <commctrl.h>

#include "gui/forms/failure_dispatch.hpp"
#include "gui/forms/win32/text.hpp"

namespace keldo::forms {

namespace {

// The form a control belongs to: the top-level window above it.
HWND FormOf(HWND control) { return ::GetAncestor(control, GA_ROOT); }

// Frames hand what their children tell them (clicks, colour requests) to
// the form, which knows every control.
LRESULT ForwardToForm(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Sent rather than posted, because a control asking for its colours needs the brush as the
  // result.
  return ::SendMessageW(FormOf(window), message, wparam, lparam);
}

bool IsForwarded(UINT message) {
  return message == WM_COMMAND || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN;
}

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (IsForwarded(message)) return ForwardToForm(window, message, wparam, lparam);
  // The default procedure keeps no font for a window, so the panel stores the handle as a window
  // property and answers WM_GETFONT from it. The font stays the sender's to delete.
  if (message == WM_SETFONT) {
    ::SetPropW(window, L"keldo.font", reinterpret_cast<HANDLE>(wparam));
    return 0;
  }
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(::GetPropW(window, L"keldo.font"));
  // The property is removed with the window's last message, which then goes on to the default
  // procedure.
  if (message == WM_NCDESTROY) ::RemovePropW(window, L"keldo.font");
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint also has the background erased with the class brush, so only the bevel is left to
    // draw.
    HDC dc = ::BeginPaint(window, &paint);
    RECT bounds;
    ::GetClientRect(window, &bounds);
    // A raised bevel one pixel wide, no border line.
    ::DrawEdge(dc, &bounds, BDR_RAISEDINNER, BF_RECT);
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK FrameSubclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               UINT_PTR /*id*/, DWORD_PTR /*data*/) noexcept {
  if (IsForwarded(message)) return ForwardToForm(window, message, wparam, lparam);
  if (message == WM_ERASEBKGND) {
    // The frame draws only its line and caption; what lies inside it shows
    // the button face like the rest of the form.
    RECT bounds;
    ::GetClientRect(window, &bounds);
    ::FillRect(reinterpret_cast<HDC>(wparam), &bounds, ::GetSysColorBrush(COLOR_BTNFACE));
    // A nonzero result tells the system that the background is done.
    return 1;
  }
  return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void TButton::Click() {
  // Calling an empty std::function throws, so a button without a handler would otherwise raise a
  // failure on each click.
  if (!OnClick) return;
  DispatchEvent([this] { OnClick(this); });
}

void TLabel::SetCaption(std::string_view eight_bit_text) {
  const std::wstring text = WideDisplayText(eight_bit_text);
  // The reported length may exceed the real one, so the buffer is cut to the count actually
  // copied. For "12" it holds three characters, one for the terminator, and shrinks to two.
  const int shown_length = ::GetWindowTextLengthW(Handle());
  std::wstring shown(static_cast<std::size_t>(shown_length) + 1, L'\0');
  shown.resize(
      static_cast<std::size_t>(::GetWindowTextW(Handle(), shown.data(), shown_length + 1)));
  // Skipping an equal text spares a needless repaint when a caption is set again and again.
  if (shown == text) return;
  ::SetWindowTextW(Handle(), text.c_str());
}

bool TRadioButton::Checked() const {
  return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

const wchar_t* PanelClassName() {
  // The static initializer runs on the first call only, so the class is registered before the
  // first panel is created and not again.
  static const wchar_t* const name = [] {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = PanelProcedure;
    panel.hInstance = ::GetModuleHandleW(nullptr);
    panel.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    panel.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    panel.lpszClassName = L"TPanel";
    ::RegisterClassExW(&panel);
    return L"TPanel";
  }();
  return name;
}

HWND CreateControlWindow(const ControlDesign& control, HWND parent, int id,
                         bool first_radio_button_of_parent) {
  const wchar_t* window_class = WC_BUTTONW;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD extended_style = 0;
  switch (control.kind) {
    case ControlKind::Button:
      style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
      break;
    // The frames clip the controls inside them: what a frame paints (its
    // background, its line, its caption) never covers the status label,
    // which would show blank until it painted itself again.
    case ControlKind::Panel:
      window_class = PanelClassName();
      style |= WS_GROUP | WS_CLIPCHILDREN;
      extended_style = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
      style |= BS_GROUPBOX | WS_GROUP | WS_CLIPCHILDREN;
      extended_style = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Label:
      window_class = WC_STATICW;
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP;
      break;
    case ControlKind::RadioButton:
      style |= BS_AUTORADIOBUTTON;
      if (first_radio_button_of_parent) style |= WS_GROUP;
      if (control.checked) style |= WS_TABSTOP;
      break;
  }
  const std::wstring caption = WideDisplayText(control.caption);
  HWND window = ::CreateWindowExW(extended_style, window_class, caption.c_str(), style,
                                  control.left, control.top, control.width, control.height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  if (control.kind == ControlKind::GroupBox || control.kind == ControlKind::RadioGroup) {
    ::SetWindowSubclass(window, FrameSubclass, 1, 0);
  }
  if (control.kind == ControlKind::RadioButton && control.checked) {
    ::SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
  }
  return window;
}

void UpdateRadioTabStops(HWND parent) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The control itself says whether it is a radio button, so other children under the same
    // parent are passed over.
    if ((::SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0) continue;
    const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
    const bool checked = ::SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // After a move from A to B, A loses the bit and B gains it; the other style bits stay as they
    // are.
    const LONG_PTR wanted = checked ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP});
    if (wanted != style) ::SetWindowLongPtrW(child, GWL_STYLE, wanted);
  }
}

}  // namespace keldo::forms
