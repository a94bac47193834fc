/*
 * Supplies UTF-8 arguments and, on Windows, a UTF-8 console for as long as a Utf8Console lives;
 * elsewhere argv is copied as it is and the console left alone.
 */
#include "console.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include "keldo/io/utf16.hpp"
#endif

namespace keldo::cli {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

Utf8Console::Utf8Console() {
  const UINT current = ::GetConsoleOutputCP();  // 0 without a console
  // The old page is remembered only if the switch succeeded, so the destructor undoes nothing it
  // did not change.
  if (current != 0 && current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) {
    previous_code_page_ = current;
  }
}

Utf8Console::~Utf8Console() {
  if (previous_code_page_ != 0) ::SetConsoleOutputCP(previous_code_page_);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // With argc 0 the range below would start past its end.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

}  // namespace keldo::cli
