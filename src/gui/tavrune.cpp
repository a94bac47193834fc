// tavrune: the KELDO Converter desktop program. Starts the application,
// creates the main window and runs the event loop until it is closed.
#include <QApplication>

#include "gui/forms/application.hpp"
#include "gui/tavrune1.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/standard_descriptors.hpp"

int main(int argc, char* argv[]) {
  // First of all: no file of a run may take descriptor 0, 1 or 2, and a
  // logout (SIGTERM, SIGHUP) during a run must leave no temporary behind.
  if (!keldo::EnsureStandardDescriptors()) return 1;
  keldo::InstallInterruptionHandlers();
  QApplication toolkit(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(KELDO_VERSION));
  keldo::forms::TApplication application;
  application.CreateForm(keldo::Form1);
  return application.Run();
}
