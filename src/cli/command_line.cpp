/*
 * Turns the argument words into a CommandLine or a UsageError, and builds the help text.
 * ParseCommandLine has ReadOptions match the words against kOptions, applies the found options in
 * order by their index in that table, and then refuses combinations the chosen action has no use
 * for. The model flags in the table, the help and the conflict message all come from
 * PrecisionModels, while the fixed options are written out by hand in the enum, the table and the
 * help, which must be kept in step.
 */
#include "command_line.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace keldo::cli {

namespace {

// The milliseconds of "--wait SECONDS": whole seconds, at most a day.
std::uint32_t WaitValue(const std::string& seconds) {
  constexpr std::uint32_t kMaxSeconds = 24 * 60 * 60;
  std::uint32_t value = 0;
  for (const char c : seconds) {
    // Testing the value before it grows keeps the arithmetic in range: it is at most 86400 here,
    // so the next step gives at most 864009, however many digits follow.
    if (c < '0' || c > '9' || value > kMaxSeconds) {
      throw UsageError("--wait needs whole seconds from 0 to 86400, not " +
                       options::Quoted(seconds));
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // The loop tests a value only when another character follows, so the result of the last digit is
  // tested here: "86401" gets through the loop and fails now.
  if (value > kMaxSeconds) {
    throw UsageError("--wait needs whole seconds from 0 to 86400, not " + options::Quoted(seconds));
  }
  // The largest result, 86400000, fits 32 bits.
  return value * 1000;
}

// The rows of PrecisionModels, the default first: the order of the help.
std::array<const PrecisionModelRow*, PrecisionModels.size()> ModelsDefaultFirst() {
  std::array<const PrecisionModelRow*, PrecisionModels.size()> rows{};
  std::size_t next = 0;
  rows[next++] = &RowOf(kDefaultPrecisionModel);
  for (const PrecisionModelRow& row : PrecisionModels) {
    // The default row already stands first, so it is skipped here. The array has one slot per row
    // and is filled exactly as long as PrecisionModels holds the default model once; a second such
    // row would leave a null pointer at the end.
    if (row.model != kDefaultPrecisionModel) rows[next++] = &row;
  }
  return rows;
}

// The models' flags in the order of the help, joined by `separator`.
std::string ModelFlags(std::string_view separator) {
  std::string flags;
  for (const PrecisionModelRow* row : ModelsDefaultFirst()) {
    if (!flags.empty()) flags += separator;
    flags += row->flag;
  }
  return flags;
}

std::string MakeUsageText() {
  // Built by appending: "literal" + std::string trips g++ 12's -Wrestrict
  // at -O3.
  const auto models = ModelsDefaultFirst();
  std::string choice = "[";
  choice += ModelFlags(" | ");
  choice += ']';
  std::string where = "DIR/";
  where += models[0]->directory;
  // With two models this gives "DIR/a (or DIR/b)", the default's directory first.
  for (std::size_t i = 1; i < models.size(); ++i) {
    where += " (or DIR/";
    where += models[i]->directory;
    where += ')';
  }
  std::string text;
  // The pieces are views, some of them into temporaries such as the std::to_string results below.
  // Those live until the end of the calling statement, and the text is copied before that.
  const auto add = [&text](std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) text += piece;
  };
  // clang-format off
  add({"Usage: tavrune-convert ", choice, " [-C DIR] [-o OUT] [--if-changed]\n"
       "                       [--wait SECONDS] [--quiet]\n"
       "       tavrune-convert --check ", choice, " [-C DIR] [--quiet]\n"
       "       tavrune-convert --verify ", choice, " [-C DIR] [-o OUT]\n"
       "                       [--wait SECONDS] [--quiet]\n"
       "Converts the coefficient files of ", where, " into the\n"
       "Pascal units ixsat.pas and elsat.pas in DIR, as the KELDO Converter window\n"
       "does. Status texts go to standard error, one a line.\n"
       "\n"});
  // clang-format on
  for (const PrecisionModelRow* row : models) {
    std::string option = "  ";
    option += row->flag;
    // Pads to the column where the descriptions of the fixed options below begin. A flag of more
    // than 18 characters would be cut off here, because resize also shortens.
    option.resize(20, ' ');
    add({option, row->name, " precision coefficients, ", std::to_string(row->first_year), "-",
         std::to_string(kLastYear),
         row->model == kDefaultPrecisionModel ? " (the default)\n" : "\n"});
  }
  text +=
      "  -C, --directory DIR\n"
      "                    read the coefficient files under DIR instead of the\n"
      "                    current directory\n"
      "  -o, --output-dir OUT\n"
      "                    write (or verify) the units in OUT instead of DIR\n"
      "  --if-changed      leave both units untouched when the new ones would be\n"
      "                    the same, byte for byte\n"
      "  --check           read and check every file and record, report every\n"
      "                    problem (the first 20 of a file, then how many more),\n"
      "                    write nothing\n"
      "  --verify          compare the units there with what the data set gives,\n"
      "                    write nothing\n"
      "  --wait SECONDS    wait at most SECONDS (default 30, 0: not at all) for\n"
      "                    another conversion that holds the units' directory\n"
      "  --quiet           print no status texts\n"
      "  -h, --help        show this text and exit\n"
      "  -v, --version     show the version and exit\n"
      "\n"
      "Exit status: 0 converted (checked without problems, verified the same),\n"
      "1 the conversion failed (the units that were there before are left as\n"
      "they were; problems found; units that differ or are missing), 2 wrong\n"
      "arguments.\n";
  return text;
}

}  // namespace

std::string_view UsageText() {
  // Built on the first call and kept until the program ends, so the returned view stays valid for
  // callers.
  static const std::string text = MakeUsageText();
  return text;
}

namespace {

// The models' options follow the others, one per row of PrecisionModels.
enum OptionIndex : std::size_t {
  // These values index kOptions, so their order must be that of the table's entries; an option
  // added here needs its entry at the same place, before kFirstModel.
  kHelp,
  kVersion,
  kQuiet,
  kIfChanged,
  kCheck,
  kVerify,
  kDirectory,
  kOutputDirectory,
  kWait,
  kFirstModel
};
constexpr std::array<options::Option, kFirstModel + PrecisionModels.size()> kOptions = [] {
  std::array<options::Option, kFirstModel + PrecisionModels.size()> table{{
      {.name = "help", .short_name = 'h', .ends_reading = true},
      {.name = "version", .short_name = 'v', .ends_reading = true},
      {.name = "quiet"},
      {.name = "if-changed"},
      {.name = "check"},
      {.name = "verify"},
      {.name = "directory", .short_name = 'C', .takes_value = true, .value = "a directory"},
      {.name = "output-dir", .short_name = 'o', .takes_value = true, .value = "a directory"},
      {.name = "wait", .takes_value = true, .value = "whole seconds"},
  }};
  for (std::size_t i = 0; i < PrecisionModels.size(); ++i) {
    // A model's option sits at kFirstModel plus its row number, which lets ParseCommandLine get
    // back to the row by subtraction.
    table[kFirstModel + i] = {.name = PrecisionModels[i].flag.substr(2)};  // "--low": "low"
  }
  return table;
}();

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  const options::Reading reading = options::ReadOptions(kOptions, arguments);
  CommandLine command;
  bool model_given = false;
  bool action_given = false;
  for (const options::Found& found : reading.options) {
    switch (found.option) {
      case kHelp:
        // Returning here skips the operand and combination checks below. A conflict met earlier in
        // the loop still wins: "--check --verify --help" throws.
        command.action = CommandLine::Action::ShowHelp;
        return command;
      case kVersion:
        command.action = CommandLine::Action::ShowVersion;
        return command;
      case kQuiet:
        command.quiet = true;
        break;
      case kIfChanged:
        command.if_changed = true;
        break;
      case kCheck:
      case kVerify: {
        const auto action =
            found.option == kCheck ? CommandLine::Action::Check : CommandLine::Action::Verify;
        // The flag is needed because the action starts as Convert, which would make even the first
        // --check look like a conflict. Repeating the same option is accepted.
        if (action_given && command.action != action) {
          throw UsageError("--check and --verify exclude each other");
        }
        command.action = action;
        action_given = true;
        break;
      }
      case kDirectory:
        command.directory = found.value;
        break;
      case kOutputDirectory:
        command.output_directory = found.value;
        break;
      case kWait:
        command.wait_ms = WaitValue(found.value);
        break;
      default: {
        // Every index from kFirstModel on is a model's, so a new row in PrecisionModels needs no
        // case of its own, but a new fixed option without a case would end up here and make the
        // subtraction wrap around.
        const PrecisionModel model = PrecisionModels[found.option - kFirstModel].model;
        // Without model_given, the default model would count as a choice, and asking for the other
        // one would be refused.
        if (model_given && command.model != model) {
          throw UsageError(ModelFlags(" and ") + " exclude each other");
        }
        command.model = model;
        model_given = true;
        break;
      }
    }
  }
  if (!reading.operands.empty()) {
    throw UsageError("unexpected argument " + options::Quoted(reading.operands.front()));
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
  // Verifying still reads the units' directory and may wait for its holder, so -o and --wait stay
  // allowed here.
  if (command.action == CommandLine::Action::Verify && command.if_changed) {
    throw UsageError("--verify writes no units: --if-changed has no use");
  }
  return command;
}

}  // namespace keldo::cli
