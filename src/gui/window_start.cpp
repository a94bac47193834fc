/*
 * Takes the program from its arguments to a main window in two steps that share one
 * WindowCommandLine. PrepareWindowStart fills it and either yields an exit code or has entered the
 * folder, if one was given; CreateMainWindow then uses it to decide whether to ask for a folder.
 */
#include "gui/window_start.hpp"

#include <iostream>

#include "gui/data_folder.hpp"
#include "gui/forms_backend.hpp"
#include "gui/tavrune1.hpp"
#include "options/options.hpp"

namespace keldo::gui {

namespace {

constexpr const char* kProgram = "tavrune";

// The help or the version: on the console, or in a box.
int Answer(const std::string& text) {
  if (forms::AnswersOnConsole()) {
    std::cout << text;
    return options::FinishStandardOutput(kProgram);
  }
  forms::ShowMessageBox(text, false);
  return 0;
}

}  // namespace

std::optional<int> PrepareWindowStart(const std::vector<std::string>& arguments,
                                      WindowCommandLine& command) {
  try {
    // When parsing throws, the assignment does not happen and the caller's command keeps its
    // former content.
    command = ParseWindowCommandLine(arguments);
  } catch (const WindowUsageError& error) {
    if (forms::AnswersOnConsole()) return options::ReportUsageError(kProgram, error.what());
    forms::ShowMessageBox(
        std::string(kProgram) + ": " + error.what() + "\nTry '" + kProgram + " --help'.", true);
    return 2;
  }
  switch (command.action) {
    case WindowCommandLine::Action::ShowHelp:
      return Answer(WindowUsageText());
    case WindowCommandLine::Action::ShowVersion:
      return Answer(WindowVersionText());
    case WindowCommandLine::Action::ShowWindow:
      break;
  }
  if (command.folder) {
    const std::filesystem::path folder = FolderPath(*command.folder);
    const std::string reason = EnterDataFolder(folder);
    // An empty reason means the folder was entered; otherwise the text goes into both forms of the
    // failure message.
    if (!reason.empty()) {
      forms::ShowStartFailure(std::string(kProgram) + ": " + *command.folder + ": " + reason,
                              CannotOpenFolderMessage(folder, reason));
      return 1;
    }
  }
  return std::nullopt;
}

void AcceptDroppedFolders() {
  forms::AcceptFolderDrops(*Form1, [](const std::filesystem::path& folder) {
    // The inner function holds the folder by reference, so it has to run before this handler
    // returns.
    forms::DispatchEvent([&folder] { OpenDataFolder(folder); });
  });
}

void CreateMainWindow(const WindowCommandLine& command) {
  if (!command.folder) forms::DispatchEvent([] { AskForDataFolderIfNone(); });
  // Form1 is null until this call sets it, and AcceptDroppedFolders dereferences it, so the two
  // calls cannot be swapped.
  forms::Application->CreateForm(Form1);
  AcceptDroppedFolders();
}

}  // namespace keldo::gui
