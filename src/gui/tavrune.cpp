// tavrune: the KELDO Converter desktop program on Qt. Starts as every
// system's window does (window_start.hpp), opening the display between
// reading the command line and creating the window, and runs the event
// loop until the window is closed.
#include <QApplication>
#include <string>
#include <vector>

#include "gui/display_presence.hpp"
#include "gui/forms/qt/toolkit_scaling.hpp"
#include "gui/forms_backend.hpp"
#include "gui/window_start.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/standard_descriptors.hpp"

int main(int argc, char* argv[]) {
  // First of all: no file of a run may take descriptor 0, 1 or 2, and a
  // logout (SIGTERM, SIGHUP) during a run must leave no temporary behind.
  if (!keldo::EnsureStandardDescriptors()) return 1;
  keldo::InstallInterruptionHandlers();
  std::vector<std::string> arguments(argv, argv + argc);
  if (arguments.empty()) arguments.emplace_back("tavrune");
  keldo::gui::WindowCommandLine command;
  if (const auto exit_code = keldo::gui::PrepareWindowStart(arguments, command)) return *exit_code;
  const std::optional<QString> platform =
      command.platform ? std::optional<QString>(QString::fromLocal8Bit(*command.platform))
                       : std::nullopt;
  if (const std::optional<std::string> missing =
          keldo::gui::MissingDisplay(platform, command.display_given)) {
    keldo::forms::ShowStartFailure("tavrune: " + *missing, *missing);
    return 1;
  }
  keldo::gui::DisplayOpening display(keldo::gui::DisplayDescription(
      platform, command.display_given
                    ? std::optional<QString>(QString::fromLocal8Bit(command.display))
                    : std::nullopt));
  keldo::forms::LeaveScalingToTheForms();
  QApplication toolkit(argc, argv);
  display.Opened();
  QCoreApplication::setApplicationVersion(QStringLiteral(KELDO_VERSION));
  keldo::forms::TApplication application;
  keldo::gui::CreateMainWindow(command);
  return application.Run();
}
