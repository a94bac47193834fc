// tavrune: the KELDO Converter desktop program. Reads its command line,
// opens the display, creates the main window in the data folder and runs
// the event loop until it is closed.
#include <QApplication>

#include "gui/data_folder.hpp"
#include "gui/display_presence.hpp"
#include "gui/folder_drop.hpp"
#include "gui/forms/qt/application.hpp"
#include "gui/forms/qt/toolkit_scaling.hpp"
#include "gui/tavrune1.hpp"
#include "gui/window_start.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/standard_descriptors.hpp"

int main(int argc, char* argv[]) {
  // First of all: no file of a run may take descriptor 0, 1 or 2, and a
  // logout (SIGTERM, SIGHUP) during a run must leave no temporary behind.
  if (!keldo::EnsureStandardDescriptors()) return 1;
  keldo::InstallInterruptionHandlers();
  keldo::gui::WindowCommandLine command;
  if (const auto exit_code = keldo::gui::PrepareWindowStart(argc, argv, command)) return *exit_code;
  keldo::gui::DisplayOpening display(keldo::gui::DisplayDescription(
      command.platform,
      command.display_given ? std::optional<QString>(command.display) : std::nullopt));
  keldo::forms::LeaveScalingToTheForms();
  QApplication toolkit(argc, argv);
  display.Opened();
  QCoreApplication::setApplicationVersion(QStringLiteral(KELDO_VERSION));
  keldo::forms::TApplication application;
  if (!command.folder)
    keldo::forms::DispatchEvent([] { keldo::gui::AskForDataFolderIfNone(nullptr); });
  application.CreateForm(keldo::Form1);
  const keldo::gui::FolderDrop folder_drop(*keldo::Form1);
  return application.Run();
}
