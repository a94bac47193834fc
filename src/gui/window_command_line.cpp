#include "gui/window_command_line.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <array>
#include <cstdio>
#include <iostream>
#include <string>

namespace keldo::gui {

namespace {

// The options QGuiApplication and QApplication take out of the command line
// themselves, with whether they take a value. They are hidden from the help.
struct ToolkitOption {
  const char* name;
  bool takes_value;
};
constexpr std::array kToolkitOptions{
    ToolkitOption{"platform", true},       ToolkitOption{"platformpluginpath", true},
    ToolkitOption{"platformtheme", true},  ToolkitOption{"plugin", true},
    ToolkitOption{"qwindowgeometry", true}, ToolkitOption{"qwindowicon", true},
    ToolkitOption{"qwindowtitle", true},   ToolkitOption{"qmljsdebugger", true},
    ToolkitOption{"session", true},        ToolkitOption{"display", true},
    ToolkitOption{"geometry", true},       ToolkitOption{"style", true},
    ToolkitOption{"stylesheet", true},     ToolkitOption{"reverse", false},
    ToolkitOption{"widgetcount", false},   ToolkitOption{"nograb", false},
    ToolkitOption{"dograb", false},        ToolkitOption{"sync", false},
};

}  // namespace

QString WindowUsageText() {
  return QStringLiteral(
      "Usage: tavrune [FOLDER]\n"
      "Shows the KELDO Converter window. Start converts the coefficient files of\n"
      "FOLDER/lowprec (or FOLDER/higprec) into the Pascal units ixsat.pas and\n"
      "elsat.pas in FOLDER, as tavrune-convert -C FOLDER does. Without FOLDER it\n"
      "converts in the current directory; when that holds neither higprec nor\n"
      "lowprec, it first asks for the folder. A folder dropped onto the window\n"
      "becomes the folder of the next runs.\n"
      "\n"
      "  -h, --help     show this text and exit\n"
      "  -v, --version  show the version and exit\n"
      "\n"
      "The toolkit's own options, such as -platform NAME, are accepted as well.\n"
      "Exit status: 0 the window was closed, 1 no display or the folder cannot be\n"
      "entered, 2 wrong arguments.\n");
}

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // The toolkit's options are single-dash words (-platform), not clusters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  for (const ToolkitOption& toolkit : kToolkitOptions) {
    QCommandLineOption option(QString::fromLatin1(toolkit.name));
    if (toolkit.takes_value) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(QStringLiteral("folder"), QString(), QStringLiteral("[FOLDER]"));
  if (!parser.parse(arguments)) throw WindowUsageError(parser.errorText().toStdString());

  WindowCommandLine command;
  if (parser.isSet(help)) {
    command.action = WindowCommandLine::Action::ShowHelp;
  } else if (parser.isSet(version)) {
    command.action = WindowCommandLine::Action::ShowVersion;
  }
  const QStringList folders = parser.positionalArguments();
  if (folders.size() > 1) {
    throw WindowUsageError("only one folder may be given, not '" +
                           folders.at(1).toStdString() + "' as well");
  }
  if (!folders.isEmpty()) {
    if (folders.front().isEmpty()) throw WindowUsageError("the folder name is empty");
    command.folder = folders.front();
  }
  if (parser.isSet(QStringLiteral("platform"))) {
    command.platform = parser.value(QStringLiteral("platform"));
  }
  command.display_given = parser.isSet(QStringLiteral("display"));
  return command;
}

std::optional<int> AnswerWindowCommandLine(int argc, char** argv, WindowCommandLine& command) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  if (arguments.isEmpty()) arguments.append(QStringLiteral("tavrune"));
  try {
    command = ParseWindowCommandLine(arguments);
  } catch (const WindowUsageError& error) {
    std::cerr << "tavrune: " << error.what() << "\nTry 'tavrune --help'.\n" << std::flush;
    return 2;
  }
  // The folder is the last argument that reads as its name.
  for (int i = argc - 1; command.folder && i >= 1; --i) {
    if (arguments[i] == *command.folder) {
      command.folder_bytes = argv[i];
      break;
    }
  }
  switch (command.action) {
    case WindowCommandLine::Action::ShowHelp:
      std::cout << WindowUsageText().toStdString() << std::flush;
      return std::cout ? 0 : 1;
    case WindowCommandLine::Action::ShowVersion:
      std::cout << "tavrune " << KELDO_VERSION << '\n' << std::flush;
      return std::cout ? 0 : 1;
    case WindowCommandLine::Action::ShowWindow:
      break;
  }
  return std::nullopt;
}

}  // namespace keldo::gui
