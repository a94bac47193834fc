// The start of the desktop program before its toolkit opens the display.
#pragma once

#include <optional>

#include "gui/window_command_line.hpp"

namespace keldo::gui {

// Reads the command line (AnswerWindowCommandLine), enters the folder it
// names (EnterDataFolder) and checks for a display (MissingDisplay). Returns
// the exit code when the program ends here -- the help, the version, 2 for
// wrong arguments, 1 with one line on standard error for a folder that
// cannot be entered or a missing display -- or nothing when the window is to
// be shown; `command` then holds what was read.
std::optional<int> PrepareWindowStart(int argc, char** argv, WindowCommandLine& command);

}  // namespace keldo::gui
