// The command line of the desktop program:
//   tavrune [FOLDER]
//   tavrune --help | -h | --version | -v
//
// FOLDER is the data folder: the window converts there, as
// `tavrune-convert -C FOLDER` does. The toolkit's own options (-platform,
// -display, -style, ...) are accepted and left to the toolkit. Options are
// read as keldo::options reads them (src/options/options.hpp); the first
// --help or --version answers. Reading the command line needs no display
// and no application object.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

namespace keldo::gui {

struct WindowCommandLine {
  enum class Action { ShowWindow, ShowHelp, ShowVersion };

  Action action = Action::ShowWindow;
  std::optional<QString> folder;  // absent: the current directory
  // The folder's name as the command line gave it, byte for byte (a name
  // that is not UTF-8 has no QString that gives its bytes back); empty
  // when `folder` did not come from the program's arguments.
  std::string folder_bytes;
  std::optional<QString> platform;  // the toolkit's -platform, when given
  bool display_given = false;       // the toolkit's -display was given
  QString display;                  // its value
};

class WindowUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `arguments` includes the program name first. Throws WindowUsageError for an
// unknown option, a missing option value or more than one folder; its text
// follows "tavrune: " on standard error.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments);

// The --help text, ending in a line end.
QString WindowUsageText();

// Answers the command line without a display: writes the help or the
// version to standard output, or a usage error to standard error. Returns
// the exit code, or nothing when the window is to be shown; `command` then
// holds what was read.
std::optional<int> AnswerWindowCommandLine(int argc, char** argv, WindowCommandLine& command);

}  // namespace keldo::gui
