// The command line of the desktop program, on every system:
//   tavrune [FOLDER]
//   tavrune --help | -h | --version | -v
//
// FOLDER is the data folder: the window converts there, as
// `tavrune-convert -C FOLDER` does. Where the window is on Qt, the
// toolkit's own options (-platform, -display, -style, ...) are accepted and
// left to the toolkit. Options are read as keldo::options reads them
// (src/options/options.hpp); the first --help or --version answers.
// Reading the command line needs no display and no application object.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace keldo::gui {

struct WindowCommandLine {
  enum class Action { ShowWindow, ShowHelp, ShowVersion };

  Action action = Action::ShowWindow;
  // The folder as the command line gave it: the file system's own bytes
  // (a name that is not UTF-8 opens too), UTF-8 on Windows. Absent: the
  // current directory.
  std::optional<std::string> folder;
  std::optional<std::string> platform;  // the toolkit's -platform, when given
  bool display_given = false;           // the toolkit's -display was given
  std::string display;                  // its value
};

class WindowUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `arguments` includes the program name first. Throws WindowUsageError for an
// unknown option, a missing option value or more than one folder; its text
// follows "tavrune: " in the answer.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments);

// The --help text, ending in a line end.
std::string WindowUsageText();

// The --version text, ending in a line end.
std::string WindowVersionText();

}  // namespace keldo::gui
