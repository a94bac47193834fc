// The process's side of the terminal: its arguments in UTF-8, and a
// console that shows the UTF-8 text the program writes.
//
// On POSIX both are as the system hands them over. On Windows the
// arguments come from the UTF-16 command line (argv holds them in the ANSI
// code page, which cannot carry every file name), and while a Utf8Console
// lives the console's output code page is UTF-8; it is put back afterwards.
#pragma once

#include <string>
#include <vector>

namespace keldo::cli {

// The arguments after the program name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  // 0: nothing to put back. Only Windows has a code page to put back.
  [[maybe_unused]] unsigned previous_code_page_ = 0;
};

}  // namespace keldo::cli
