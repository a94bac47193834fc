// keldo-sample: writes the synthetic sample data set, DIR/higprec and
// DIR/lowprec. Exit codes: 0 written, 1 a write failed, 2 bad arguments;
// --help and --version answer and exit. Options are read as the other
// programs read theirs (src/options/options.hpp).
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.hpp"
#include "keldo/run/precision_model.hpp"
#include "options/options.hpp"
#include "sample_data_set.hpp"

namespace {

constexpr std::string_view kProgram = "keldo-sample";

// The help; the data set's folders are those of PrecisionModels.
std::string UsageText() {
  std::string folders;
  for (std::size_t i = 0; i < keldo::PrecisionModels.size(); ++i) {
    if (i != 0) folders += i + 1 == keldo::PrecisionModels.size() ? " and " : ", ";
    folders += "DIR/";
    folders += keldo::PrecisionModels[i].directory;
  }
  std::string text =
      "Usage: keldo-sample [--set-number N] [--records-multiplier M] [--records-per-file N] DIR\n"
      "Writes a synthetic, reproducible coefficient data set into ";
  text += folders;
  text +=
      ".\n"
      "\n"
      "  --set-number N          which of the possible data sets (default 1)\n"
      "  --records-multiplier M  M times the natural number of element records (default 1)\n"
      "  --records-per-file N    exactly N element records (1 or more) in every file instead\n"
      "  -h, --help              show this text\n"
      "  -v, --version           show the version\n"
      "\n"
      "Exit status: 0 written, 1 a write failed, 2 wrong arguments.\n";
  return text;
}

enum OptionIndex : std::size_t { kHelp, kVersion, kSetNumber, kMultiplier, kPerFile };
constexpr keldo::options::Option kOptions[] = {
    {.name = "help", .short_name = 'h', .ends_reading = true},
    {.name = "version", .short_name = 'v', .ends_reading = true},
    {.name = "set-number", .takes_value = true, .value = "a number"},
    {.name = "records-multiplier", .takes_value = true, .value = "a number"},
    {.name = "records-per-file", .takes_value = true, .value = "a number"},
};

// The number `text` when it is all digits of a value from `least` on.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number least) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least)
    return std::nullopt;
  return value;
}

// Reads the arguments after the program name into `options` and `dir`;
// returns an exit status when the program is done (an answer or a usage
// error).
std::optional<int> ReadCommandLine(const std::vector<std::string>& words,
                                   keldo::sample::SampleOptions& options, std::string& dir) {
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  keldo::options::Reading reading;
  try {
    reading = keldo::options::ReadOptions(kOptions, arguments);
  } catch (const keldo::options::UsageError& error) {
    return keldo::options::ReportUsageError(kProgram, error.what());
  }
  for (const keldo::options::Found& found : reading.options) {
    const auto invalid = [&] {
      return keldo::options::ReportUsageError(
          kProgram,
          "invalid value " + keldo::options::Quoted(found.value) + " for " + found.written);
    };
    switch (found.option) {
      case kHelp:
        std::cout << UsageText() << keldo::options::HelpEnd();
        return keldo::options::FinishStandardOutput(kProgram);
      case kVersion:
        std::cout << keldo::options::VersionText(kProgram);
        return keldo::options::FinishStandardOutput(kProgram);
      case kSetNumber: {
        const auto number = ParseNumber<std::uint64_t>(found.value, 0);
        if (!number) return invalid();
        options.set_number = *number;
        break;
      }
      case kMultiplier:
      case kPerFile: {
        // Both count records: 0 of either is no data set.
        const auto number = ParseNumber<int>(found.value, 1);
        if (!number) return invalid();
        (found.option == kMultiplier ? options.records_multiplier : options.records_per_file) =
            *number;
        break;
      }
      default:
        break;
    }
  }
  if (reading.operands.empty())
    return keldo::options::ReportUsageError(kProgram, "no directory given");
  if (reading.operands.size() > 1) {
    return keldo::options::ReportUsageError(kProgram, "only one directory may be given");
  }
  dir = reading.operands.front();
  return std::nullopt;
}

// A UTF-8 path: any folder name, on Windows too.
std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments in UTF-8 (on Windows from the UTF-16 command line, since
  // argv cannot carry every folder name there), and a console that shows
  // the UTF-8 the messages are written in.
  const keldo::cli::Utf8Console console;

#ifdef SIGXFSZ
  // A file larger than the size limit fails its write (EFBIG), reported
  // as any other, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  keldo::sample::SampleOptions options;
  std::string dir;
  if (const std::optional<int> done =
          ReadCommandLine(keldo::cli::Utf8Arguments(argc, argv), options, dir)) {
    return *done;
  }
  try {
    keldo::sample::WriteSampleDataSet(PathFromUtf8(dir), options);
  } catch (const std::exception& failure) {
    std::cerr << kProgram << ": " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
