// The start of the desktop program, the same on every system around the
// calls its forms backend offers (gui/forms/backend.hpp):
//
// 1. Before the toolkit opens its display, PrepareWindowStart reads the
//    command line (window_command_line.hpp) and answers --help and
//    --version (on the console the program was started from, else in a
//    box: exit status 0) and wrong arguments (exit status 2); it enters
//    the folder argument, and one that cannot be entered ends the start
//    with its message (exit status 1).
// 2. Once the application object exists, CreateMainWindow asks for the
//    data folder when none was given and the current directory holds no
//    coefficient set (cancelled, the window opens in the current
//    directory), creates the main window and makes it take dropped folders
//    as the folder of the next runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/window_command_line.hpp"

namespace keldo::gui {

// `arguments` includes the program name first. Returns the exit code when
// the program ends here, or nothing when the window is to be shown;
// `command` then holds what was read.
std::optional<int> PrepareWindowStart(const std::vector<std::string>& arguments,
                                      WindowCommandLine& command);

// Makes the window take dropped folders: each becomes the data folder
// (OpenDataFolder, a failure to the failure display).
void AcceptDroppedFolders();

// After the application object exists: the start-up dialog when
// `command` names no folder, then Form1, which takes dropped folders.
void CreateMainWindow(const WindowCommandLine& command);

}  // namespace keldo::gui
