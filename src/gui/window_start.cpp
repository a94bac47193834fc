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
    const std::string reason = EnterDataFolder(*command.folder);
    if (!reason.empty()) {
      std::cerr << "tavrune: " << command.folder->toLocal8Bit().constData() << ": " << reason
                << '\n' << std::flush;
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
