// tavrune-convert: the command-line companion of the KELDO Converter window.
// One conversion run over a directory (or a check of its coefficient files,
// or a verification of its units), its status texts on standard error, and
// any failure as "tavrune-convert: [LOCATION: ]MESSAGE" with the window's
// full-stop rule. Exit status: 0 converted, 1 failed, 2 wrong arguments.
// No exception leaves main.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "console.hpp"
#include "keldo/errors.hpp"
#include "keldo/failure_text.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/make_file_system.hpp"
#include "keldo/io/standard_descriptors.hpp"
#include "keldo/run/coefficient_set_check.hpp"
#include "keldo/run/conversion_run.hpp"
#include "options/options.hpp"

namespace {

constexpr std::string_view kProgram = "tavrune-convert";

// Needs no memory: the one report that must work when none is left.
int ReportOutOfMemory() noexcept {
  static_cast<void>(std::fputs("tavrune-convert: Out of memory.\n", stderr));
  return 1;
}

// Writes the failure line in one piece; returns the exit status 1.
// `text` with each control byte written as an escape, as `ls -b` and the
// GNU tools quote names: \t, \n, \r and the like, else three octal digits.
// A data file's raw bytes reach the terminal only as text.
std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      escaped += c;
      continue;
    }
    static constexpr std::string_view kNamed = "abtnvfr";  // \a to \r: bytes 7 to 13
    escaped += '\\';
    if (byte >= 7 && byte <= 13) {
      escaped += kNamed[static_cast<std::size_t>(byte - 7)];
    } else {
      escaped += static_cast<char>('0' + (byte >> 6));
      escaped += static_cast<char>('0' + ((byte >> 3) & 7));
      escaped += static_cast<char>('0' + (byte & 7));
    }
  }
  return escaped;
}

int ReportFailure(const std::string& location, std::string_view message) noexcept {
  try {
    std::string line = std::string(kProgram) + ": ";
    if (!location.empty()) line += EscapeControls(location) + ": ";
    // A message that names its file itself (for the window, which shows
    // no location) does not name it a second time after the location.
    const std::string file = location.substr(0, location.find(": ")) + ": ";
    if (!location.empty() && message.starts_with(file)) message.remove_prefix(file.size());
    line += EscapeControls(keldo::FailureDisplayText(message));
    line += '\n';
    std::cerr << line << std::flush;
  } catch (...) {
    return ReportOutOfMemory();
  }
  return 1;
}

keldo::StatusOperations StatusFor(const keldo::cli::CommandLine& command) {
  keldo::StatusOperations status;
  if (!command.quiet) {
    // One write per line, so that lines never interleave with other output.
    status.set_status_text = [](const std::string& text) { std::cerr << (text + '\n'); };
    // The directory waited for, as the user would name it: relative to the
    // units' directory, or absolute where a unit's link leads there.
    status.waiting_for_other_run = [&command](const std::string& directory, long holder) {
      std::string where = command.UnitDirectory();
      if (!directory.empty() && directory.front() == '/') {
        where = directory;
      } else if (!directory.empty()) {
        where += '/' + directory;
      }
      while (where.size() > 1 && where.back() == '/') where.pop_back();
      std::string line = std::string(kProgram) + ": waiting for another conversion in " + where;
      if (holder != 0) line += " (process " + std::to_string(holder) + ")";
      std::cerr << (line + '\n');
    };
  }
  // A terminal needs no forced repaint: each line is out once it is written.
  status.repaint_now = [] {};
  return status;
}

// The file system over `directory`; a failure to open it names it.
std::unique_ptr<keldo::FileSystem> OpenDirectory(const std::string& directory) {
  return keldo::AtLocation(directory,
                           [&] { return keldo::MakeFileSystem(keldo::PathFromUtf8(directory)); });
}

// The file systems of a run: the data folder, and the folder of the units
// when -o names one (each opened in that order).
struct Folders {
  std::unique_ptr<keldo::FileSystem> inputs;
  std::unique_ptr<keldo::FileSystem> outputs;  // null: the units lie in `inputs`

  explicit Folders(const keldo::cli::CommandLine& command)
      : inputs(OpenDirectory(command.directory)),
        outputs(command.output_directory.empty() ? nullptr
                                                 : OpenDirectory(command.output_directory)) {}
  keldo::FileSystem& Units() const { return outputs ? *outputs : *inputs; }
};

int Convert(const keldo::cli::CommandLine& command) {
  const keldo::StatusOperations status = StatusFor(command);
  const Folders folders(command);
  keldo::ConversionRun(command.model, status, *folders.inputs, folders.Units(),
                       {.only_if_changed = command.if_changed, .lock_wait_ms = command.wait_ms});
  return 0;
}

// The problems --check quotes of one file: the first kQuotedPerFile, then
// one line that counts the rest, as compilers cap their errors. A data
// folder's link to a key file would otherwise print the whole key into a
// build log.
class ProblemQuota {
 public:
  static constexpr long kQuotedPerFile = 20;

  void Report(const keldo::Exception& problem) {
    const std::string& location = problem.Location();
    const std::string file = location.substr(0, location.find(": "));
    if (file != file_) {
      Finish();
      file_ = file;
    }
    if (++problems_ <= kQuotedPerFile) {
      static_cast<void>(ReportFailure(location, problem.Message()));
    }
  }
  // Counts what was left out of the current file.
  void Finish() {
    if (problems_ > kQuotedPerFile) {
      static_cast<void>(ReportFailure(
          file_, "and " + std::to_string(problems_ - kQuotedPerFile) + " more in this file"));
    }
    problems_ = 0;
  }

 private:
  std::string file_;
  long problems_ = 0;
};

int Check(const keldo::cli::CommandLine& command) {
  const keldo::StatusOperations status = StatusFor(command);
  const auto inputs = OpenDirectory(command.directory);
  ProblemQuota quota;
  const keldo::CheckSummary summary = keldo::CheckCoefficientSet(
      command.model, status, *inputs,
      [&quota](const keldo::Exception& problem) { quota.Report(problem); });
  quota.Finish();
  const std::string files = std::to_string(summary.files) + " files";
  if (summary.problems == 0) {
    std::cout << "no problems in " << files << '\n';
    return keldo::options::FinishStandardOutput(kProgram);
  }
  std::cout << summary.problems << (summary.problems == 1 ? " problem in " : " problems in ")
            << files << '\n';
  static_cast<void>(keldo::options::FinishStandardOutput(kProgram));
  return 1;
}

int Verify(const keldo::cli::CommandLine& command) {
  const keldo::StatusOperations status = StatusFor(command);
  const Folders folders(command);
  const keldo::UnitsVerdict verdict =
      keldo::VerifyUnits(command.model, status, *folders.inputs, folders.Units(), command.wait_ms);
  switch (verdict.kind) {
    case keldo::UnitsVerdict::Kind::Same:
      return 0;
    case keldo::UnitsVerdict::Kind::Missing:
      return ReportFailure(verdict.unit,
                           keldo::EInOutError::MessageFor(keldo::io_error::kFileNotFound));
    case keldo::UnitsVerdict::Kind::Differs:
      std::cerr << (std::string(kProgram) + ": " + verdict.unit + ": line " +
                    std::to_string(verdict.line) + " differs\n")
                << std::flush;
      return 1;
  }
  return 1;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> words = keldo::cli::Utf8Arguments(argc, argv);
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  keldo::cli::CommandLine command;
  try {
    command = keldo::cli::ParseCommandLine(arguments);
  } catch (const keldo::cli::UsageError& error) {
    return keldo::options::ReportUsageError(kProgram, error.what());
  }
  switch (command.action) {
    case keldo::cli::CommandLine::Action::ShowHelp:
      std::cout << keldo::cli::UsageText() << keldo::options::HelpEnd();
      return keldo::options::FinishStandardOutput(kProgram);
    case keldo::cli::CommandLine::Action::ShowVersion:
      std::cout << keldo::options::VersionText(kProgram);
      return keldo::options::FinishStandardOutput(kProgram);
    case keldo::cli::CommandLine::Action::Verify:
      return Verify(command);
    case keldo::cli::CommandLine::Action::Check:
      return Check(command);
    case keldo::cli::CommandLine::Action::Convert:
      break;
  }
  return Convert(command);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: no file of a run may take descriptor 0, 1 or 2, and an
  // interrupted run must leave no temporary behind.
  if (!keldo::EnsureStandardDescriptors()) return 1;
  keldo::InstallInterruptionHandlers();
  // Status texts are progress only: when the reader of standard error goes
  // away (tavrune-convert 2>&1 | head -1), the write fails quietly and the
  // conversion goes on, instead of the signal killing it mid-run and leaving
  // its temporary units behind.
#ifdef SIGPIPE  // Windows has no such signal: a failed write is only an error there
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
  const keldo::cli::Utf8Console console;
  try {
    return Run(argc, argv);
  } catch (const keldo::Exception& failure) {
    return ReportFailure(failure.Location(), failure.Message());
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory();
  } catch (const std::exception& failure) {
    return ReportFailure({}, failure.what());
  } catch (...) {
    return ReportFailure({}, "Unknown failure");
  }
}
