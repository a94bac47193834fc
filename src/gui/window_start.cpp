/*
 * Runs the checks that can end the program before a window exists, in a fixed order: command line,
 * data folder, display. The first that fails or answers gives the exit code, so a bad folder is
 * reported even where no display is present.
 */
#include "gui/window_start.hpp"

#include <iostream>
#include <string>

#include "gui/data_folder.hpp"
#include "gui/display_presence.hpp"

namespace keldo::gui {

std::optional<int> PrepareWindowStart(int argc, char** argv, WindowCommandLine& command) {
  if (const std::optional<int> answered = AnswerWindowCommandLine(argc, argv, command)) {
    return answered;
  }
  if (command.folder) {
#ifdef Q_OS_WIN
    const std::string reason = EnterDataFolder(*command.folder);
#else
    // By its bytes: a name that is not UTF-8 opens too.
    const std::string reason = command.folder_bytes.empty()
                                   ? EnterDataFolder(*command.folder)
                                   : EnterDataFolderByBytes(command.folder_bytes);
#endif
    // An empty reason means the folder was entered.
    if (!reason.empty()) {
      // The message repeats the name's original bytes where they are known, since a round trip
      // through QString could alter them.
      const std::string name = command.folder_bytes.empty()
                                   ? command.folder->toLocal8Bit().toStdString()
                                   : command.folder_bytes;
      std::cerr << "tavrune: " << name << ": " << reason << '\n' << std::flush;
      return 1;
    }
  }
  if (const std::optional<std::string> missing =
          MissingDisplay(command.platform, command.display_given)) {
    std::cerr << "tavrune: " << *missing << '\n' << std::flush;
    return 1;
  }
  return std::nullopt;
}

}  // namespace keldo::gui
