/*
 * Builds a native window and its child controls from a stored design, then answers the window's
 * messages until it is destroyed. CreateFromDesign registers the class, scales the design, creates
 * the window and its controls, and only then stacks them, picks the first focus and sets up
 * scrolling, since those steps need the finished set. Messages enter at WindowProcedure, which
 * finds the object through the window's user data and passes them to HandleMessage. handle_ is
 * non-null just while the window exists, and several methods do nothing without it.
 * UpdateScrollBars and Scroll share scrolled_, which must match how far the children have been
 * moved.
 */
#include "gui/forms/win32/form.hpp"

// DragAcceptFiles, DragQueryFileW
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "gui/forms/failure_dispatch.hpp"
#include "gui/forms/tab_order.hpp"
#include "gui/forms/win32/text.hpp"

namespace keldo::forms {

namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL
// Pixels for one step of a scroll arrow, not scaled with the display.
constexpr int kScrollLine = 8;

// The resolution of the display at `point`: the monitor's own where the
// system knows one per monitor, else the system's.
int DisplayPixelsPerInch(POINT point) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Looked up once and kept; the library is not freed, so the pointer stays valid. It is null
  // where the library or the function is absent.
  static const auto get_dpi_for_monitor = [] {
    HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
    FARPROC function = shcore != nullptr ? ::GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
    return reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void (*)()>(function));
  }();
  if (get_dpi_for_monitor != nullptr) {
    UINT x = 0;
    UINT y = 0;
    // The nearest monitor is taken, so a stored position that lies off every screen still yields a
    // resolution.
    HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (get_dpi_for_monitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && y > 0) {
      return static_cast<int>(y);
    }
  }
  HDC screen = ::GetDC(nullptr);
  const int pixels_per_inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return pixels_per_inch;
}

// The negative height asks for the height of the characters without internal leading, not of the
// whole cell. The caller owns the font and must delete it.
HFONT CreateDesignFont(std::wstring_view face, int pixel_height) {
  const std::wstring name(face);
  return ::CreateFontW(-pixel_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, name.c_str());
}

// Stacks the children of each parent in their tab order, which is the
// order Tab follows; the frames, which take no focus, go below the
// controls that take it, so that the radio buttons lying over a frame
// are painted above it.
void StackInTabOrder(const FormDesign& design, const std::map<std::string_view, HWND>& windows) {
  for (const auto& parent : windows) {
    std::vector<const ControlDesign*> children = ChildrenInTabOrder(design, parent.first);
    // The partition must be stable to keep the tab order within both groups: frame G, radio A,
    // radio B becomes A, B, G.
    std::stable_partition(children.begin(), children.end(),
                          [](const ControlDesign* control) { return TakesFocus(control->kind); });
    // The first child goes to the top and each later one directly below the one before it.
    HWND after = HWND_TOP;
    for (const ControlDesign* control : children) {
      HWND window = windows.at(control->name);
      ::SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      after = window;
    }
  }
}

}  // namespace

FormsOwner& Owner() {
  static FormsOwner owner;
  return owner;
}

// Calling an empty std::function would throw, so the answer is false until main_form is filled in.
bool TForm::IsMainForm() const { return Owner().main_form && Owner().main_form() == this; }

// The window goes before the font its controls use. DestroyWindow sends WM_NCDESTROY before it
// returns, and the members are still alive then because they are destroyed after this body. After
// a close handle_ is already null and only the font is left to delete.
TForm::~TForm() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  if (font_ != nullptr) ::DeleteObject(font_);
}

int TForm::MeasureTextHeight(std::wstring_view face, int pixel_height) {
  HDC dc = ::GetDC(nullptr);
  HFONT font = CreateDesignFont(face, pixel_height);
  // The old font must be put back before the new one is deleted, as a font still selected into a
  // device context must not be deleted.
  HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, L"0", 1, &size);
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  return static_cast<int>(size.cy);
}

// If this throws, the window and font made so far stay in handle_ and font_, where the destructor
// releases them; destroying the window takes its child windows along.
void TForm::CreateFromDesign(const FormDesign& design,
                             std::initializer_list<EventBinding> handlers) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const std::wstring class_name = L"T" + WideDisplayText(design.name);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // A second form of the same design finds the class registered and reuses it. The icons are
  // therefore read only at the first registration and must be in Owner() by then.
  if (::GetClassInfoExW(instance, class_name.c_str(), &window_class) == FALSE) {
    window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = class_name.c_str();
    window_class.hIcon = Owner().icon;
    window_class.hIconSm = Owner().small_icon;
    if (::RegisterClassExW(&window_class) == 0) {
      throw std::runtime_error("cannot register the window class of " + std::string(design.name));
    }
  }

  const std::wstring face = WideDisplayText(design.font.name);
  const DesignScaling scaling =
      ScaleDesign(design, DisplayPixelsPerInch({design.left, design.top}),
                  [&face](int height) { return MeasureTextHeight(face, height); });
  scale_ = scaling.controls;
  font_ = CreateDesignFont(face, scaling.font_height);

  const std::wstring caption = WideDisplayText(design.caption);
  // The returned handle is not needed: `this` travels as the creation parameter, and
  // WindowProcedure stores the handle in handle_ during WM_NCCREATE, so messages sent while the
  // window is being created already reach the form.
  HWND owner = Owner().window;
  ::CreateWindowExW(0, class_name.c_str(), caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    design.left, design.top, design.width, design.height, owner, nullptr, instance,
                    this);
  // A creation that fails after WM_NCCREATE ends in WM_NCDESTROY, which sets handle_ back to null,
  // so this test covers that case too.
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot create the window " + std::string(design.name));
  }

  // The form is entered under the design's own name, so that controls placed directly on it find
  // their parent like any other.
  std::map<std::string_view, HWND> windows{{design.name, handle_}};
  std::set<std::string_view> parents_with_radio_buttons;
  int id = kFirstControlId;
  for (const ControlDesign& stored : design.controls) {
    // A parent must come before its children in design.controls, because only windows already
    // created are in the map.
    const auto parent = windows.find(stored.parent);
    if (parent == windows.end()) {
      throw std::logic_error("the design places " + std::string(stored.name) +
                             " on an unknown parent " + std::string(stored.parent));
    }
    const ControlDesign control = Scaled(stored, scale_);
    // insert reports true just once per parent: of radio buttons A and B on one frame, A gets true
    // and B false.
    const bool first_radio = control.kind == ControlKind::RadioButton &&
                             parents_with_radio_buttons.insert(control.parent).second;
    HWND window = CreateControlWindow(control, parent->second, id++, first_radio);
    if (window == nullptr) {
      throw std::runtime_error("cannot create the control " + std::string(control.name));
    }
    windows.emplace(control.name, window);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    std::unique_ptr<TControl> object;
    // A new kind needs a case here; without one object stays null, and Find and FindByHandle
    // dereference every entry.
    switch (control.kind) {
      case ControlKind::Button: {
        auto button = std::make_unique<TButton>(window, control.name);
        button->OnClick = HandlerNamedBy(control, handlers);
        object = std::move(button);
        break;
      }
      case ControlKind::Panel:
        object = std::make_unique<TPanel>(window, control.name);
        break;
      case ControlKind::GroupBox:
        object = std::make_unique<TGroupBox>(window, control.name);
        break;
      case ControlKind::RadioGroup:
        object = std::make_unique<TRadioGroup>(window, control.name);
        break;
      case ControlKind::Label:
        object = std::make_unique<TLabel>(window, control.name);
        break;
      case ControlKind::RadioButton:
        object = std::make_unique<TRadioButton>(window, control.name);
        break;
    }
    // Only direct children count, since extent_ is measured in the form's client area. A control
    // at left 200 with width 120 makes extent_.cx at least 320.
    if (control.parent == design.name) {
      extent_.cx = std::max(extent_.cx, LONG{control.left + control.width});
      extent_.cy = std::max(extent_.cy, LONG{control.top + control.height});
    }
    controls_.push_back(std::move(object));
  }
  StackInTabOrder(design, windows);
  // Must follow the stacking, because the search for the first tab stop goes by the stacking
  // order.
  focused_ = FirstTabStop();
  // The WM_SIZE messages during creation saw an extent_ of zero, so the bars are worked out again
  // now that it is complete.
  UpdateScrollBars();
}

TControl* TForm::Find(std::string_view name) const {
  for (const auto& control : controls_) {
    if (control->Name() == name) return control.get();
  }
  return nullptr;
}

TControl* TForm::FindByHandle(HWND handle) const {
  for (const auto& control : controls_) {
    if (control->Handle() == handle) return control.get();
  }
  return nullptr;
}

HWND TForm::FirstTabStop() const {
  if (handle_ == nullptr) return nullptr;
  return ::GetNextDlgTabItem(handle_, nullptr, FALSE);
}

// Call this once the window exists: earlier calls only keep the callback, and CreateFromDesign
// does not turn dropping on. An empty function turns it off.
void TForm::AcceptFolderDrops(FolderDropped dropped) {
  folder_dropped_ = std::move(dropped);
  if (handle_ != nullptr) ::DragAcceptFiles(handle_, folder_dropped_ ? TRUE : FALSE);
}

void TForm::Close() {
  // Posted, not sent, so a click handler that calls Close returns before its window is destroyed.
  if (handle_ != nullptr) ::PostMessageW(handle_, WM_CLOSE, 0, 0);
}

void TForm::Repaint() {
  if (handle_ == nullptr) return;
  ::RedrawWindow(handle_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm::OnCommand(WPARAM wparam, LPARAM lparam) {
  const auto source = reinterpret_cast<HWND>(lparam);
  if (source == nullptr) {
    // Enter, from the dialog manager: it clicks the focused push button;
    // the form has no default button.
    if (LOWORD(wparam) == IDOK) {
      if (auto* button = dynamic_cast<TButton*>(FindByHandle(::GetFocus()))) {
        ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);
      }
    }
    return;
  }
  if (HIWORD(wparam) != BN_CLICKED) return;
  // Null for a window that is not in controls_; both casts and tests below then do nothing.
  TControl* control = FindByHandle(source);
  if (auto* button = dynamic_cast<TButton*>(control)) {
    button->Click();
  } else if (control != nullptr && control->Kind() == ControlKind::RadioButton) {
    UpdateRadioTabStops(::GetParent(source));
  }
}

// Changing a bar can resize the client area and so bring a nested WM_SIZE back here. Working from
// the room without bars gives the nested call the same answer, so the bars settle.
void TForm::UpdateScrollBars() {
  if (handle_ == nullptr) return;
  // The room the client area has without scroll bars: a bar shown now
  // takes room that is the window's again once the bar goes.
  RECT client;
  ::GetClientRect(handle_, &client);
  const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
  const LONG bar_width = ::GetSystemMetrics(SM_CXVSCROLL);
  const LONG bar_height = ::GetSystemMetrics(SM_CYHSCROLL);
  const LONG room[2] = {client.right + ((style & WS_VSCROLL) != 0 ? bar_width : 0),
                        client.bottom + ((style & WS_HSCROLL) != 0 ? bar_height : 0)};
  const LONG extent[2] = {extent_.cx, extent_.cy};
  // A bar is needed where the controls do not fit; one bar takes room
  // from the other direction, which may then need its bar too.
  bool needed[2] = {extent[0] > room[0], extent[1] > room[1]};
  // With bars 17 wide, room 300 by 200 and extent 290 by 250, the vertical bar is needed, leaving
  // 283 across, so 290 needs the horizontal bar too. One pass is enough: if the next line adds the
  // vertical bar, the horizontal one is already there.
  needed[0] = needed[0] || (needed[1] && extent[0] > room[0] - bar_width);
  needed[1] = needed[1] || (needed[0] && extent[1] > room[1] - bar_height);
  const LONG size[2] = {room[0] - (needed[1] ? bar_width : 0),
                        room[1] - (needed[0] ? bar_height : 0)};
  LONG* position[2] = {&scrolled_.x, &scrolled_.y};
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    const LONG most = needed[bar] ? std::max(LONG{0}, extent[bar] - size[bar]) : 0;
    // When the window grows, the old position can lie past the new end. At 67 with most now 30,
    // the children move back by 37, which keeps them in step with scrolled_.
    if (*position[bar] > most) {
      const int delta = static_cast<int>(*position[bar] - most);
      ::ScrollWindowEx(handle_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr,
                       nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
      *position[bar] = most;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its end: extent 250 gives 249, and with a page of 183 the last position
    // is 249 - 183 + 1 = 67, equal to most.
    info.nMax = static_cast<int>(extent[bar]) - 1;
    // A page as large as the range hides the bar.
    info.nPage = needed[bar] ? static_cast<UINT>(std::max(LONG{0}, size[bar]))
                             : static_cast<UINT>(std::max(LONG{1}, extent[bar]));
    info.nPos = static_cast<int>(*position[bar]);
    ::SetScrollInfo(handle_, bar, &info, TRUE);
  }
}

void TForm::Scroll(int bar, WPARAM wparam) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(handle_, bar, &info);
  // The inverse of what UpdateScrollBars stored; a hidden bar, whose page covers the range, gives
  // 0 and cannot scroll.
  const int most = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  // The left and right codes have the same values as up and down, so these cases serve both bars.
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      position -= kScrollLine;
      break;
    case SB_LINEDOWN:
      position += kScrollLine;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Taken from the scroll info because the message itself carries only 16 bits of the
      // position.
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = most;
      break;
    default:
      return;
  }
  position = std::clamp(position, 0, most);
  // Old minus new: going from 0 to 8 gives -8, which moves the contents up or left.
  const int delta = info.nPos - position;
  if (delta == 0) return;
  ::ScrollWindowEx(handle_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr,
                   nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  (bar == SB_HORZ ? scrolled_.x : scrolled_.y) = position;
  // Only the position is written, leaving the range and page as UpdateScrollBars set them.
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(handle_, bar, &info, TRUE);
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE has stored the form, or after WM_NCDESTROY has removed
  // it.
  if (form == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  try {
    return form->HandleMessage(message, wparam, lparam);
  } catch (...) {
    // Nothing may leave a window procedure into the system's code.
    HandleFailure(std::current_exception());
    return 0;
  }
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // A copy, because WM_NCDESTROY clears handle_ and the default procedure still needs the window
  // afterwards.
  HWND window = handle_;
  switch (message) {
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      auto* dc = reinterpret_cast<HDC>(wparam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NEXTDLGCTL: {
      // The dialog manager's Tab and Shift+Tab (lparam 0: next or previous
      // tab stop) and its moves to a given control (lparam 1).
      HWND next = lparam != 0 ? reinterpret_cast<HWND>(wparam)
                              : ::GetNextDlgTabItem(window, ::GetFocus(), wparam != 0);
      if (next != nullptr) ::SetFocus(next);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        // Only a focus inside this form is remembered, so focused_ keeps its earlier value
        // otherwise.
        if (focus != nullptr && ::IsChild(window, focus)) focused_ = focus;
      } else if (HIWORD(wparam) == 0) {  // not minimized
        ::SetFocus(focused_ != nullptr && ::IsWindow(focused_) ? focused_ : FirstTabStop());
      }
      // Skips the default handling, which would put the focus on the form itself.
      return 0;
    case WM_SETFOCUS:
      ::SetFocus(focused_ != nullptr && ::IsWindow(focused_) ? focused_ : FirstTabStop());
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A non-null lparam names a scroll bar control, not one of the window's own bars.
      if (lparam == 0) {
        Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, wparam);
        return 0;
      }
      break;
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing: 0xF022 counts as 0xF020, SC_MINIMIZE.
    case WM_SYSCOMMAND:
      // The main form's minimize button minimizes the application, whose
      // window has the taskbar button.
      if ((wparam & 0xFFF0) == SC_MINIMIZE && IsMainForm() && Owner().window != nullptr) {
        ::ShowWindow(Owner().window, SW_MINIMIZE);
        return 0;
      }
      break;
    case 0x02E0:  // WM_DPICHANGED: the design was scaled once, at creation
      return 0;
    case WM_CLOSE: {
      // Asked only on this path; the destructor destroys the window without asking. A close ends
      // the window but leaves the TForm object alive with a null handle_.
      if (!CloseQuery()) return 0;
      const bool main_form = IsMainForm();
      ::DestroyWindow(window);
      if (main_form) ::PostQuitMessage(0);
      return 0;
    }
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wparam);
      std::wstring name;
      // The index 0xFFFFFFFF asks for the number of dropped items; unless it is 1, name stays
      // empty and the callback is not called.
      if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The reported length leaves out the terminating null, which the copy needs room for: 5
        // characters take a buffer of 6, and the second resize cuts it back to 5.
        name.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
        name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
      }
      ::DragFinish(drop);
      // With an error code, a path that cannot be examined counts as no folder instead of
      // throwing.
      std::error_code error;
      if (!name.empty() && folder_dropped_ && std::filesystem::is_directory(name, error)) {
        folder_dropped_(std::filesystem::path(name));
      }
      return 0;
    }
    case WM_NCDESTROY:
      // From here on the destructor, Close and Repaint find no window and leave it alone.
      handle_ = nullptr;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace keldo::forms
