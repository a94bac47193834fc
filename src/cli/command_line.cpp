#include "command_line.hpp"

namespace keldo::cli {

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The milliseconds of "--wait SECONDS": whole seconds, at most a day.
std::uint32_t WaitValue(const std::string& seconds) {
  constexpr std::uint32_t kMaxSeconds = 24 * 60 * 60;
  std::uint32_t value = 0;
  for (const char c : seconds) {
    if (c < '0' || c > '9' || value > kMaxSeconds) {
      throw UsageError("--wait needs whole seconds from 0 to 86400, not " + Quoted(seconds));
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > kMaxSeconds) {
    throw UsageError("--wait needs whole seconds from 0 to 86400, not " + Quoted(seconds));
  }
  return value * 1000;
}

}  // namespace

std::string_view UsageText() {
  return "Usage: tavrune-convert [--low | --high] [-C DIR] [-o OUT] [--if-changed]\n"
         "                       [--wait SECONDS] [--quiet]\n"
         "       tavrune-convert --check [--low | --high] [-C DIR] [--quiet]\n"
         "       tavrune-convert --verify [--low | --high] [-C DIR] [-o OUT]\n"
         "                       [--wait SECONDS] [--quiet]\n"
         "Converts the coefficient files of DIR/lowprec (or DIR/higprec) into the\n"
         "Pascal units ixsat.pas and elsat.pas in DIR, as the KELDO Converter window\n"
         "does. Status texts go to standard error, one a line.\n"
         "\n"
         "  --low             low precision coefficients, 1997-2020 (the default)\n"
         "  --high            high precision coefficients, 1995-2020\n"
         "  -C DIR            read the coefficient files under DIR instead of the\n"
         "                    current directory\n"
         "  -o, --output-dir OUT\n"
         "                    write (or verify) the units in OUT instead of DIR\n"
         "  --if-changed      leave both units untouched when the new ones would be\n"
         "                    the same, byte for byte\n"
         "  --check           read and check every file and record, report every\n"
         "                    problem, write nothing\n"
         "  --verify          compare the units there with what the data set gives,\n"
         "                    write nothing\n"
         "  --wait SECONDS    wait at most SECONDS (default 30, 0: not at all) for\n"
         "                    another conversion that holds the units' directory\n"
         "  --quiet           print no status texts\n"
         "  --help            show this text and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Exit status: 0 converted (checked without problems, verified the same),\n"
         "1 the conversion failed (the units that were there before are left as\n"
         "they were; problems found; units that differ or are missing), 2 wrong\n"
         "arguments.\n";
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

  bool action_given = false;
  const auto choose_action = [&](CommandLine::Action action) {
    if (action_given && command.action != action) {
      throw UsageError("--check and --verify exclude each other");
    }
    command.action = action;
    action_given = true;
  };
  // The directory of "-C DIR", "-CDIR", "--output-dir=DIR" and the like.
  const auto directory_value = [&](std::string_view argument, std::string_view option,
                                   std::size_t& i) {
    std::string_view value = argument.substr(option.size());
    if (value.starts_with("=") && option.starts_with("--")) value.remove_prefix(1);
    const bool separate = argument == option;
    if (separate) {
      if (i + 1 >= arguments.size()) {
        throw UsageError("option '" + std::string(option) + "' needs a directory");
      }
      value = arguments[++i];
    }
    if (value.empty()) throw UsageError("option '" + std::string(option) + "' needs a directory");
    return std::string(value);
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
    } else if (argument == "--if-changed") {
      command.if_changed = true;
    } else if (argument == "--check" || argument == "--verify") {
      choose_action(argument == "--check" ? CommandLine::Action::Check
                                          : CommandLine::Action::Verify);
    } else if (argument == "--wait" || argument.starts_with("--wait=")) {
      command.wait_ms = WaitValue(directory_value(argument, "--wait", i));
    } else if (argument.starts_with("-C")) {
      command.directory = directory_value(argument, "-C", i);
    } else if (argument == "--output-dir" || argument.starts_with("--output-dir=")) {
      command.output_directory = directory_value(argument, "--output-dir", i);
    } else if (argument.starts_with("-o")) {
      command.output_directory = directory_value(argument, "-o", i);
    } else if (argument.starts_with("-") && argument != "-") {
      throw UsageError("unrecognised option " + Quoted(argument));
    } else {
      throw UsageError("unexpected argument " + Quoted(argument));
    }
  }
  // Options that say what to do with units make no sense where none are
  // written.
  if (command.action == CommandLine::Action::Check) {
    if (command.if_changed) throw UsageError("--check writes no units: --if-changed has no use");
    if (!command.output_directory.empty()) {
      throw UsageError("--check writes no units: -o has no use");
    }
    if (command.wait_ms != kDefaultLockWaitMs) {
      throw UsageError("--check waits for no other conversion: --wait has no use");
    }
  }
  if (command.action == CommandLine::Action::Verify && command.if_changed) {
    throw UsageError("--verify writes no units: --if-changed has no use");
  }
  return command;
}

}  // namespace keldo::cli
