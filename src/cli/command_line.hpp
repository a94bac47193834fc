// The command line of tavrune-convert:
//   tavrune-convert [--low | --high] [-C DIR] [-o OUT] [--if-changed]
//                   [--wait SECONDS] [--quiet]
//   tavrune-convert --check [--low | --high] [-C DIR] [--quiet]
//   tavrune-convert --verify [--low | --high] [-C DIR] [-o OUT] [--wait SECONDS] [--quiet]
//   tavrune-convert --help | --version
//
// Options are read as keldo::options reads them (src/options/options.hpp);
// --help or --version ends the reading at once. An argument the tool does
// not accept throws UsageError, whose text follows "tavrune-convert: " on
// standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keldo/run/conversion_run.hpp"
#include "keldo/run/precision_model.hpp"
#include "options/options.hpp"

namespace keldo::cli {

struct CommandLine {
  enum class Action { Convert, Check, Verify, ShowHelp, ShowVersion };

  Action action = Action::Convert;
  PrecisionModel model = kDefaultPrecisionModel;
  std::string directory = ".";   // where the coefficient sets lie
  std::string output_directory;  // where the units go; empty: `directory`
  bool if_changed = false;       // leave units that would not change untouched
  bool quiet = false;            // no status texts
  // The longest wait for another conversion holding the units' directory.
  std::uint32_t wait_ms = kDefaultLockWaitMs;

  const std::string& UnitDirectory() const {
    return output_directory.empty() ? directory : output_directory;
  }
};

using UsageError = options::UsageError;

// `arguments` excludes the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The --help text, ending in a line end.
std::string_view UsageText();

}  // namespace keldo::cli
