// The data folder of the window: the directory whose higprec/ or lowprec/
// a run converts and where it writes the units. The window's runs convert
// the process's current directory, so choosing a data folder makes it the
// current directory. Nothing of it is saved between starts.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace keldo::gui {

// Whether `folder` holds a coefficient set: a sub-directory higprec or
// lowprec.
bool HoldsCoefficientSets(const QString& folder);

// Makes `folder` the current directory. Returns an empty text on success,
// else why it cannot be entered ("No such file or directory", ...).
std::string EnterDataFolder(const QString& folder);
// The same for a folder named by the file system's own bytes.
std::string EnterDataFolderByBytes(const std::string& folder);

// EnterDataFolder for a folder the user chose in the window: a folder that
// cannot be entered throws std::runtime_error "Cannot open the folder
// FOLDER: REASON", for the failure display.
void OpenDataFolder(const QString& folder);
// The same for a folder named by the file system's own bytes.
void OpenDataFolderByBytes(const std::string& folder);

// Asks for a folder, starting in `start`; returns the one chosen, or an
// empty text when the user cancels.
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

// The desktop's folder dialog ("Open a Data Folder").
QString ChooseFolderWithDialog(QWidget* parent, const QString& start);

// At a start without a folder: when the current directory holds no
// coefficient set, asks `choose` once and opens the folder chosen
// (OpenDataFolder). Cancelling keeps the current directory.
void AskForDataFolderIfNone(QWidget* parent, const FolderChooser& choose = ChooseFolderWithDialog);

}  // namespace keldo::gui
