// keldo-sample: writes the synthetic sample data set, DIR/higprec and
// DIR/lowprec. Exit codes: 0 written, 1 a write failed, 2 bad arguments;
// --help and --version answer and exit.
#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "sample_data_set.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: keldo-sample [--set-number N] [--records-multiplier M] [--records-per-file N] DIR\n"
    "Writes a synthetic, reproducible coefficient data set into DIR/higprec and DIR/lowprec.\n"
    "\n"
    "  --set-number N          which of the possible data sets (default 1)\n"
    "  --records-multiplier M  M times the natural number of element records (default 1)\n"
    "  --records-per-file N    exactly N element records in every file instead\n"
    "  --help                  show this text\n"
    "  --version               show the version\n";

int UsageError(std::string_view message) {
  std::cerr << "keldo-sample: " << message << "\nTry 'keldo-sample --help'.\n";
  return 2;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  keldo::sample::SampleOptions options;
  std::optional<std::string> dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage << std::flush;
      return std::cout ? 0 : 1;
    }
    if (arg == "--version") {
      std::cout << "keldo-sample " << KELDO_VERSION << '\n' << std::flush;
      return std::cout ? 0 : 1;
    }
    const bool takes_value =
        arg == "--set-number" || arg == "--records-multiplier" || arg == "--records-per-file";
    if (takes_value) {
      if (i + 1 >= argc) return UsageError("option '" + std::string(arg) + "' needs a value");
      const std::string_view value = argv[++i];
      if (arg == "--set-number") {
        const auto number = ParseNumber<std::uint64_t>(value);
        if (!number) return UsageError("invalid set number '" + std::string(value) + "'");
        options.set_number = *number;
      } else {
        const auto number = ParseNumber<int>(value);
        const int least = arg == "--records-multiplier" ? 1 : 0;
        if (!number || *number < least) {
          return UsageError("invalid value '" + std::string(value) + "' for " + std::string(arg));
        }
        (arg == "--records-multiplier" ? options.records_multiplier : options.records_per_file) = *number;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (dir) {
      return UsageError("only one directory may be given");
    } else {
      dir = std::string(arg);
    }
  }
  if (!dir) return UsageError("no directory given");
  try {
    keldo::sample::WriteSampleDataSet(*dir, options);
  } catch (const std::exception& failure) {
    std::cerr << "keldo-sample: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
