// tavrune on Windows: the KELDO Converter desktop program on the Win32
// forms layer. Starts as every system's window does (window_start.hpp) and
// runs the message loop until the window is closed; the start request
// nCmdShow decides how the window is first shown.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>
// InitCommonControlsEx
#include <commctrl.h>

#include <string>
#include <vector>

#include "gui/forms/win32/text.hpp"
#include "gui/forms_backend.hpp"
#include "gui/window_start.hpp"

namespace {

// The program's arguments, program name first, in UTF-8.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments.push_back(keldo::forms::Narrow(wide[i]));
    ::LocalFree(wide);
  }
  if (arguments.empty()) arguments.emplace_back("tavrune");
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
  // A run blocks the message loop; the system must not put a "not
  // responding" ghost in the window's place, which would take input.
  ::DisableProcessWindowsGhosting();
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  keldo::forms::TApplication application;
  keldo::gui::WindowCommandLine command;
  if (const auto exit_code = keldo::gui::PrepareWindowStart(Arguments(), command)) {
    return *exit_code;
  }
  keldo::gui::CreateMainWindow(command);
  return application.Run(show_command);
}
