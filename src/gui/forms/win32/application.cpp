#include "gui/forms/win32/application.hpp"

#include <string>

#include "gui/forms/application_title.hpp"
#include "gui/forms/win32/text.hpp"

namespace keldo::forms {

// Set as the last step of the constructor, so messages sent while the application's own window is
// being created still find null and get default handling.
TApplication* Application = nullptr;

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

// GetModuleFileNameW returns the buffer size when it had to cut the path, so only a shorter length
// means the whole path arrived. The buffer doubles from 260 to 520, 1040 and so on. A failing call
// returns 0, which gives an empty string.
std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Ends the doubling: 33280 is the first size at or above this limit.
    if (path.size() >= 32768) return path;
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::wstring TApplication::TitleOf(std::wstring_view path) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const std::u16string title = ApplicationTitle(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()),
      [](std::u16string_view text) {
        std::wstring lower(reinterpret_cast<const wchar_t*>(text.data()), text.size());
        if (!lower.empty()) ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
        return std::u16string(reinterpret_cast<const char16_t*>(lower.data()), lower.size());
      });
  return std::wstring(reinterpret_cast<const wchar_t*>(title.data()), title.size());
}

std::wstring TApplication::ProgramTitle() { return TitleOf(ExecutablePath()); }

TApplication::TApplication() : title_(ProgramTitle()) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  icon_ = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                          ::GetSystemMetrics(SM_CXICON),
                                          ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  small_icon_ = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (::GetClassInfoExW(instance, kApplicationClass, &window_class) == FALSE) {
    window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance;
    window_class.hIcon = icon_;
    window_class.hIconSm = small_icon_;
    window_class.lpszClassName = kApplicationClass;
    ::RegisterClassExW(&window_class);
  }
  // No size, in the middle of the screen: the user sees its taskbar
  // button only.
  handle_ =
      ::CreateWindowExW(0, kApplicationClass, title_.c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                        0, nullptr, nullptr, instance, nullptr);
  if (handle_ != nullptr) {
    ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  }
  SetFailureBox([this](const std::string& box_text) { ShowFailureBox(box_text); });
  Owner() = {handle_, icon_, small_icon_, [this]() -> const TForm* { return MainForm(); }};
  Application = this;
}

TApplication::~TApplication() {
  forms_.clear();
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  if (icon_ != nullptr) ::DestroyIcon(icon_);
  if (small_icon_ != nullptr) ::DestroyIcon(small_icon_);
  if (Application == this) {
    SetFailureBox({});
    Owner() = {};
    Application = nullptr;
  }
}

void TApplication::ShowMainForm(int show_command) {
  TForm* main_form = MainForm();
  if (main_form == nullptr || main_form->Handle() == nullptr) return;
  HWND form = main_form->Handle();
  // The form is shown before the application is minimized, because minimizing an owner hides the
  // windows it owns. In the other order the form would stay on the screen.
  if (show_command == SW_SHOWMINNOACTIVE) {
    ::ShowWindow(form, SW_SHOWNOACTIVATE);
    ::ShowWindow(handle_, SW_SHOWMINNOACTIVE);
    return;
  }
  ::ShowWindow(handle_, SW_SHOWNOACTIVATE);
  ::ShowWindow(form, show_command == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  ::SetForegroundWindow(form);
  ::SetActiveWindow(form);
  ::UpdateWindow(form);
}

bool TApplication::Dispatch(MSG& message) {
  // The handle is read afresh for each message, since it becomes null as soon as the main form's
  // window is destroyed.
  TForm* main_form = MainForm();
  HWND form = main_form != nullptr ? main_form->Handle() : nullptr;
  // Tab, Shift+Tab and Enter go to the dialog manager.
  if (form != nullptr && ::IsDialogMessageW(form, &message) != FALSE) return true;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
  // True on both paths; the quit request is noticed by the callers, not here.
  return true;
}

int TApplication::Run(int show_command) {
  if (MainForm() == nullptr) return 0;
  ShowMainForm(show_command);
  // GetMessageW returns 0 for the quit request and -1 for an error, and the comparison with 0 ends
  // the loop on both.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return 0;
}

namespace {

// What a user's hand gives a window's client area: mouse buttons and wheel
// over it, keys, a dropped file. The frame's buttons and system keys
// (Alt+F4) stay, so the window can still be moved and closed.
bool IsInput(const MSG& message) {
  switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_DROPFILES:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TApplication::ProcessMessages() { return ProcessWaitingMessages(false); }

bool TApplication::ProcessMessagesDroppingInput() { return ProcessWaitingMessages(true); }

bool TApplication::ProcessWaitingMessages(bool drop_input) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (drop_input && IsInput(message)) continue;
    if (message.message == WM_QUIT) {
      // Left for the loop in Run, which ends on it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (Application != nullptr) {
      Application->Dispatch(message);
    } else {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return true;
}

void TApplication::ShowFailureBox(const std::string& box_text) {
  const std::wstring text = WideDisplayText(box_text);
  HWND active = ::GetActiveWindow();
  // The box shows on the monitor of the window that was active.
  if (active != nullptr && handle_ != nullptr &&
      ::MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST) !=
          ::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST)) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST), &monitor)) {
      ::SetWindowPos(handle_, nullptr, (monitor.rcWork.left + monitor.rcWork.right) / 2,
                     (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Every window of the program that takes input now is disabled while the
  // box is open.
  std::vector<HWND> disabled;
  struct Collect {
    HWND application;
    std::vector<HWND>* windows;
  } collect{handle_, &disabled};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        const auto* into = reinterpret_cast<Collect*>(data);
        if (window != into->application && ::IsWindowVisible(window) != FALSE &&
            ::IsWindowEnabled(window) != FALSE) {
          into->windows->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  for (HWND window : disabled) ::EnableWindow(window, FALSE);
  ::MessageBoxW(handle_, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
  for (HWND window : disabled) {
    if (::IsWindow(window) != FALSE) ::EnableWindow(window, TRUE);
  }
  if (active != nullptr && ::IsWindow(active) != FALSE) ::SetActiveWindow(active);
}

// Both the main form and its handle may be null here, during start and shutdown, and each case
// checks for that before it uses the form.
LRESULT CALLBACK TApplication::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) noexcept {
  TForm* main_form = Application != nullptr ? Application->MainForm() : nullptr;
  HWND form = main_form != nullptr ? main_form->Handle() : nullptr;
  switch (message) {
    case WM_SETFOCUS:
      // Activated from its taskbar button: the main form takes over.
      if (form != nullptr && ::IsWindowEnabled(form) != FALSE && ::IsWindowVisible(form) != FALSE) {
        ::SetActiveWindow(form);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF122
      // counts as SC_RESTORE, 0xF120.
      if ((wparam & 0xFFF0) == SC_RESTORE && form != nullptr) {
        // The application's window is restored first, since the form it owns is hidden while it is
        // minimized.
        const LRESULT result = ::DefWindowProcW(window, message, wparam, lparam);
        ::ShowWindow(form, SW_SHOWNA);
        ::SetActiveWindow(form);
        return result;
      }
      break;
    case WM_CLOSE:
      // Closed from its taskbar button: as closing the main form.
      if (form != nullptr) ::PostMessageW(form, WM_CLOSE, 0, 0);
      // Never passed on to the default procedure, which would destroy this window at once; the
      // form may still refuse the close.
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace keldo::forms
