// tavrune: the KELDO Converter desktop program. Starts the application,
// creates the main window and runs the event loop until it is closed.
#include <QApplication>

#include "gui/forms/application.hpp"
#include "gui/tavrune1.hpp"

int main(int argc, char* argv[]) {
  QApplication toolkit(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(KELDO_VERSION));
  keldo::forms::TApplication application;
  application.CreateForm(keldo::Form1);
  return application.Run();
}
