#include "command_line.hpp"

namespace keldo::cli {

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::string_view UsageText() {
  return "Usage: tavrune-convert [--low | --high] [-C DIR] [--quiet]\n"
         "Converts the coefficient files of DIR/lowprec (or DIR/higprec) into the\n"
         "Pascal units ixsat.pas and elsat.pas in DIR, as the KELDO Converter window\n"
         "does. Status texts go to standard error, one a line.\n"
         "\n"
         "  --low      low precision coefficients, 1997-2020 (the default)\n"
         "  --high     high precision coefficients, 1995-2020\n"
         "  -C DIR     convert in DIR instead of the current directory\n"
         "  --quiet    print no status texts\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Exit status: 0 converted, 1 the conversion failed (the units that were\n"
         "there before are left as they were), 2 wrong arguments.\n";
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine command;
  bool model_given = false;
  const auto choose_model = [&](PrecisionModel model) {
    if (model_given && command.model != model) {
      throw UsageError("--low and --high exclude each other");
    }
    command.model = model;
    model_given = true;
  };

  bool options_ended = false;  // after "--" every argument is an operand
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended) throw UsageError("unexpected argument " + Quoted(argument));
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help") {
      command.action = CommandLine::Action::ShowHelp;
      return command;
    } else if (argument == "--version") {
      command.action = CommandLine::Action::ShowVersion;
      return command;
    } else if (argument == "--low") {
      choose_model(PrecisionModel::Low);
    } else if (argument == "--high") {
      choose_model(PrecisionModel::High);
    } else if (argument == "--quiet") {
      command.quiet = true;
    } else if (argument.starts_with("-C")) {
      std::string_view directory = argument.substr(2);  // "-CDIR" or "-C DIR"
      if (directory.empty()) {
        if (i + 1 >= arguments.size()) throw UsageError("option '-C' needs a directory");
        directory = arguments[++i];
      }
      if (directory.empty()) throw UsageError("option '-C' needs a directory");
      command.directory = std::string(directory);
    } else if (argument.starts_with("-") && argument != "-") {
      throw UsageError("unrecognised option " + Quoted(argument));
    } else {
      throw UsageError("unexpected argument " + Quoted(argument));
    }
  }
  return command;
}

}  // namespace keldo::cli
