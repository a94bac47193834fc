// The data folder of the window: the directory whose higprec/ or lowprec/
// a run converts and where it writes the units. The window's runs convert
// the process's current directory, so choosing a data folder makes it the
// current directory. Nothing of it is saved between starts.
//
// The routes to it, the same on every system: the folder argument, the
// directory the program was started in, the start-up dialog when that
// holds no coefficient set, and a folder dropped on the window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace keldo::gui {

// The caption of the start-up dialog.
inline constexpr const char* kDataFolderDialogCaption = "Open a Data Folder";

// A folder named on the command line (bytes, or UTF-8 on Windows) as a path.
std::filesystem::path FolderPath(const std::string& argument);

// A folder's name as the window shows it (UTF-8 where the system's names
// are UTF-16; else its own bytes), with the system's separators.
std::string FolderText(const std::filesystem::path& folder);

// Whether `folder` holds a coefficient set: a sub-directory higprec or
// lowprec.
bool HoldsCoefficientSets(const std::filesystem::path& folder);

// Makes `folder` the current directory. Returns an empty text on success,
// else why it cannot be entered ("No such file or directory", ...).
std::string EnterDataFolder(const std::filesystem::path& folder);

// "Cannot open the folder FOLDER: REASON": the message of a folder that
// cannot be entered, from the dialog, a drop or the command line.
std::string CannotOpenFolderMessage(const std::filesystem::path& folder, const std::string& reason);

// EnterDataFolder for a folder the user chose in the window: a folder that
// cannot be entered throws std::runtime_error(CannotOpenFolderMessage), for
// the failure display.
void OpenDataFolder(const std::filesystem::path& folder);

// Asks for a folder, starting in `start`; returns the one chosen, or
// nothing when the user cancels. The default is the backend's dialog
// (forms::ChooseFolder) captioned kDataFolderDialogCaption.
using FolderChooser =
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>;
std::optional<std::filesystem::path> ChooseFolderWithDialog(const std::filesystem::path& start);

// At a start without a folder: when the current directory holds no
// coefficient set, asks `choose` once and opens the folder chosen
// (OpenDataFolder). Cancelling keeps the current directory.
void AskForDataFolderIfNone(const FolderChooser& choose = ChooseFolderWithDialog);

}  // namespace keldo::gui
