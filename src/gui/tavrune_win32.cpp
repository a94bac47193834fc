// tavrune on Windows: the KELDO Converter desktop program on the Win32
// forms layer. Enters the data folder given as its one argument (else it
// converts in the directory it was started in), creates the main window
// and runs the message loop until it is closed; the start request nCmdShow
// decides how the window is first shown.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>
// InitCommonControlsEx
#include <commctrl.h>

#include <string>

#include "gui/forms/win32/application.hpp"
#include "gui/tavrune1.hpp"

namespace {

// The folder named on the command line, if any; false when it cannot be
// entered, after saying so in a box.
bool EnterFolderArgument() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return true;
  bool entered = true;
  if (count >= 2 && ::SetCurrentDirectoryW(arguments[1]) == FALSE) {
    const std::wstring text = std::wstring(L"Cannot open the folder ") + arguments[1] + L".";
    ::MessageBoxW(nullptr, text.c_str(), L"KELDO Converter", MB_OK | MB_ICONSTOP);
    entered = false;
  }
  ::LocalFree(arguments);
  return entered;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
  // A run blocks the message loop; the system must not put a "not
  // responding" ghost in the window's place, which would take input.
  ::DisableProcessWindowsGhosting();
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!EnterFolderArgument()) return 1;
  keldo::forms::TApplication application;
  application.CreateForm(keldo::Form1);
  return application.Run(show_command);
}
