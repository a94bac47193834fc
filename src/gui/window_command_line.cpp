/*
 * Turns the argument list of the desktop program into a WindowCommandLine and builds its help and
 * version texts. One option table drives the parsing: the options reader reports each option by
 * its position there, and the parser switches on that position, first refusing a toolkit value
 * joined to its option. Failures of the reader and of the parser's own checks leave as
 * WindowUsageError, so a caller has one type to catch. Nothing here opens the folder or touches
 * the toolkit.
 */
#include "gui/window_command_line.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/run/precision_model.hpp"
#include "options/options.hpp"

namespace keldo::gui {

namespace {

// The program's own options first, then those QGuiApplication and
// QApplication take out of the command line themselves (-platform NAME,
// also written --platform), hidden from the help. The toolkit reads a value
// only as the next argument.
enum OptionIndex : std::size_t { kHelp, kVersion, kPlatform, kDisplay, kFirstToolkit = kPlatform };
// The order must match OptionIndex: help, version, platform and display stand at 0 to 3, and the
// parser compares found.option with those values. kFirstToolkit, 2, is also the length of the
// Windows span, so an own option added after platform would be missing there and be treated as a
// toolkit option elsewhere.
constexpr options::Option kAllOptions[] = {
    {.name = "help", .short_name = 'h', .ends_reading = true},
    {.name = "version", .short_name = 'v', .ends_reading = true},
    {.name = "platform", .takes_value = true, .single_dash = true},
    {.name = "display", .takes_value = true, .single_dash = true},
    {.name = "platformpluginpath", .takes_value = true, .single_dash = true},
    {.name = "platformtheme", .takes_value = true, .single_dash = true},
    {.name = "plugin", .takes_value = true, .single_dash = true},
    {.name = "qwindowgeometry", .takes_value = true, .single_dash = true},
    {.name = "qwindowicon", .takes_value = true, .single_dash = true},
    {.name = "qwindowtitle", .takes_value = true, .single_dash = true},
    {.name = "qmljsdebugger", .takes_value = true, .single_dash = true},
    {.name = "session", .takes_value = true, .single_dash = true},
    {.name = "geometry", .takes_value = true, .single_dash = true},
    {.name = "style", .takes_value = true, .single_dash = true},
    {.name = "stylesheet", .takes_value = true, .single_dash = true},
    {.name = "reverse", .single_dash = true},
    {.name = "widgetcount", .single_dash = true},
    {.name = "nograb", .single_dash = true},
    {.name = "dograb", .single_dash = true},
    {.name = "sync", .single_dash = true},
};
#if defined(_WIN32)
// The Win32 window has no toolkit options.
constexpr std::span<const options::Option> kOptions(kAllOptions, kFirstToolkit);
#else
constexpr std::span<const options::Option> kOptions(kAllOptions);
#endif

}  // namespace

std::string WindowUsageText() {
  // The models' folders from PrecisionModels, the default first:
  // "FOLDER/lowprec (or FOLDER/higprec)" and "neither lowprec nor higprec".
  std::string where = "FOLDER/";
  where += RowOf(kDefaultPrecisionModel).directory;
  std::string none = "neither ";
  none += RowOf(kDefaultPrecisionModel).directory;
  // The default row already opens both phrases, so it is skipped here; each other row extends
  // both, which keeps the help in step with the table.
  for (const PrecisionModelRow& row : PrecisionModels) {
    if (row.model == kDefaultPrecisionModel) continue;
    where += " (or FOLDER/";
    where += row.directory;
    where += ')';
    none += " nor ";
    none += row.directory;
  }
  std::string text =
      "Usage: tavrune [FOLDER]\n"
      "Shows the KELDO Converter window. Start converts the coefficient files of\n";
  text += where;
  text +=
      " into the Pascal units ixsat.pas and\n"
      "elsat.pas in FOLDER, as tavrune-convert -C FOLDER does. Without FOLDER it\n"
      "converts in the current directory; when that holds ";
  text += none;
  text +=
      ",\n"
      "it first asks for the folder. A folder dropped onto the window\n"
      "becomes the folder of the next runs.\n"
      "\n"
      "  -h, --help     show this text and exit\n"
      "  -v, --version  show the version and exit\n"
#if !defined(_WIN32)
      "\n"
      "The toolkit's own options, such as -platform NAME, are accepted as well.\n"
      "Exit status: 0 the window was closed, 1 no display or the folder cannot be\n"
      "entered, 2 wrong arguments.\n";
#else
      "\n"
      "Exit status: 0 the window was closed, 1 the folder cannot be entered,\n"
      "2 wrong arguments.\n";
#endif
  text += options::HelpEnd();
  return text;
}

std::string WindowVersionText() { return options::VersionText("tavrune"); }

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments) {
  // The program name is dropped; an empty list has none, and stepping past its end would be
  // undefined. The views point into the caller's strings, which outlive this call.
  const std::vector<std::string_view> views(arguments.begin() + (arguments.empty() ? 0 : 1),
                                            arguments.end());
  options::Reading reading;
  try {
    reading = options::ReadOptions(kOptions, views);
  } catch (const options::UsageError& error) {
    throw WindowUsageError(error.what());
  }
  WindowCommandLine command;
  for (const options::Found& found : reading.options) {
    // Runs before the switch so that it also covers the toolkit options that have no case of their
    // own. Help and version have lower indexes and are not affected.
    if (found.option >= kFirstToolkit && found.joined) {
      throw WindowUsageError("option '" + found.written + "' takes its value as the next argument");
    }
    switch (found.option) {
      case kHelp:
        command.action = WindowCommandLine::Action::ShowHelp;
        // Returning at once skips the folder checks below, so "tavrune --help a b" shows the help
        // instead of failing for two folders.
        return command;
      case kVersion:
        command.action = WindowCommandLine::Action::ShowVersion;
        return command;
      case kPlatform:
        // A repeated option overwrites the earlier value, so the last one counts.
        command.platform = found.value;
        break;
      case kDisplay:
        command.display_given = true;
        command.display = found.value;
        break;
      // The remaining toolkit options leave no trace in the result. They are in the table so that
      // their values are told apart from operands: in "-style fusion", "fusion" does not become
      // the folder.
      default:
        break;
    }
  }
  const std::vector<std::string>& folders = reading.operands;
  if (folders.size() > 1) {
    throw WindowUsageError("only one folder may be given, not '" + folders.at(1) + "' as well");
  }
  if (!folders.empty()) {
    // An empty name is refused, so a folder that is set is never empty; an absent one means that
    // no operand was given.
    if (folders.front().empty()) throw WindowUsageError("the folder name is empty");
    command.folder = folders.front();
  }
  return command;
}

}  // namespace keldo::gui
