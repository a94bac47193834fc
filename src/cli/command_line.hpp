// The command line of tavrune-convert:
//   tavrune-convert [--low | --high] [-C DIR] [--quiet]
//   tavrune-convert --help | --version
//
// Arguments are read in order; --help or --version ends the reading at
// once. An argument the tool does not accept throws UsageError, whose text
// follows "tavrune-convert: " on standard error.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "keldo/run/precision_model.hpp"

namespace keldo::cli {

struct CommandLine {
  enum class Action { Convert, ShowHelp, ShowVersion };

  Action action = Action::Convert;
  PrecisionModel model = PrecisionModel::Low;
  std::string directory = ".";  // where the coefficient sets lie and the units go
  bool quiet = false;           // no status texts
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `arguments` excludes the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The --help text, ending in a line end.
std::string_view UsageText();

}  // namespace keldo::cli
