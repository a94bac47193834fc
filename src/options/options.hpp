// The one way the three programs (tavrune, tavrune-convert, keldo-sample)
// read their options and word their usage errors:
//   --name, --name=VALUE, --name VALUE     a long option, also written as
//                                          any prefix that begins its name
//                                          alone (--qui for --quiet); one
//                                          that begins two is an error
//   -n, -nVALUE, -n VALUE                  a short option (never clustered)
//   -name                                  a long option that also takes one
//                                          dash (the toolkit's -platform)
//   --                                     ends the options: the rest are
//                                          operands, as is a lone "-"
// An option marked `ends_reading` (--help, --version) is answered at once:
// what follows it is not read. A wrong option throws UsageError, whose text
// follows "PROGRAM: " on standard error, and then "Try 'PROGRAM --help'.".
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::options {

struct Option {
  std::string_view name = {};  // the long name without dashes; empty: none
  char short_name = 0;         // 0: none
  bool takes_value = false;
  std::string_view value = "a value";  // what it needs, for "option '-C' needs a directory"
  bool single_dash = false;            // also written -name
  bool ends_reading = false;           // answered at once
};

// One option as found: its index in the table, how it was written (without
// any "=VALUE"), and its value.
struct Found {
  std::size_t option;
  std::string written;
  std::string value;
  bool joined = false;  // the value was in the same word (--name=VALUE, -nVALUE)
};

struct Reading {
  std::vector<Found> options;  // in the order given
  std::vector<std::string> operands;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `arguments` excludes the program name. Throws UsageError for an option
// not in `table`, a missing or empty value, or a value given to an option
// that takes none.
Reading ReadOptions(std::span<const Option> table, std::span<const std::string_view> arguments);

// The answer to --version: "PROGRAM VERSION", the copyright line of the
// licence, and the licence (MIT).
std::string VersionText(std::string_view program);

// The last lines of every --help: the home page, where bugs are reported.
std::string_view HelpEnd();

// "'TEXT'", for the texts of usage errors.
std::string Quoted(std::string_view text);

// Writes "PROGRAM: MESSAGE\nTry 'PROGRAM --help'.\n" to standard error and
// returns the exit status of wrong arguments, 2.
int ReportUsageError(std::string_view program, std::string_view message);

// Flushes standard output. Returns 0 when everything written to it has
// gone out; otherwise writes "PROGRAM: write error: REASON" to standard
// error (the reason of the failed write, as "No space left on device") and
// returns 1. Programs return it after writing their answer.
int FinishStandardOutput(std::string_view program);

}  // namespace keldo::options
