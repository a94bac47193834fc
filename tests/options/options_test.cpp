// The option reader of the three programs: every form of an option, the
// end of the options, and the wording of each wrong argument.
#include "options/options.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::options {
namespace {

enum : std::size_t { kHelp, kQuiet, kDirectory, kOutput, kPlatform, kOutline };
constexpr Option kTable[] = {
    {.name = "help", .short_name = 'h', .ends_reading = true},
    {.name = "quiet"},
    {.short_name = 'C', .takes_value = true, .value = "a directory"},
    {.name = "output-dir", .short_name = 'o', .takes_value = true, .value = "a directory"},
    {.name = "platform", .takes_value = true, .single_dash = true},
    {.name = "outline"},
};

// What a reading gives, as one line: each option as "index:written=value"
// (a joined value marked "+"), then "|" and the operands.
std::string Describe(const Reading& reading) {
  std::string text;
  for (const Found& found : reading.options) {
    // The mark keeps "-Cdir" ("2:-C+dir") apart from "-C" "dir" ("2:-C=dir"), which otherwise give
    // the same option and value.
    text += std::to_string(found.option) + ":" + found.written + (found.joined ? "+" : "=") +
            found.value + " ";
  }
  text += "|";
  for (const std::string& operand : reading.operands) text += " " + operand;
  return text;
}

struct Row {
  // The views point at string literals, which outlive the registered parameters; a temporary
  // string here would dangle by the time the test runs.
  std::vector<std::string_view> arguments;
  std::string expected;  // Describe() of the reading, or the UsageError's text
};

void PrintTo(const Row& row, std::ostream* out) {
  // The quotes keep an empty argument visible in a failure report, as in the row {"-C", ""}.
  for (const std::string_view argument : row.arguments) *out << "'" << argument << "' ";
}

std::string Read(const Row& row) {
  try {
    return Describe(ReadOptions(kTable, row.arguments));
  } catch (const UsageError& error) {
    // Turning the error into text lets one test body serve both suites. Any other exception
    // escapes and fails the test.
    return std::string("error: ") + error.what();
  }
}

class Reads : public ::testing::TestWithParam<Row> {};

TEST_P(Reads, AsTheProgramsDo) { EXPECT_EQ(Read(GetParam()), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Forms, Reads,
    ::testing::Values(Row{{}, "|"}, Row{{"--quiet", "a", "b"}, "1:--quiet= | a b"},
                      Row{{"-C", "dir"}, "2:-C=dir |"}, Row{{"-Cdir"}, "2:-C+dir |"},
                      Row{{"-o", "out"}, "3:-o=out |"},
                      Row{{"--output-dir", "out"}, "3:--output-dir=out |"},
                      Row{{"--output-dir=out"}, "3:--output-dir+out |"},
                      Row{{"--output-dir=a=b"}, "3:--output-dir+a=b |"},
                      Row{{"-platform", "xcb"}, "4:-platform=xcb |"},
                      Row{{"--platform", "xcb"}, "4:--platform=xcb |"},
                      // A value is taken as it is, even when it looks like an option.
                      Row{{"-C", "--quiet"}, "2:-C=--quiet |"},
                      Row{{"--", "--quiet", "-"}, "| --quiet -"},
                      Row{{"-", "--quiet"}, "1:--quiet= | -"}, Row{{"-h", "--bogus"}, "0:-h= |"},
                      Row{{"--help", "x"}, "0:--help= |"},
                      // A prefix that begins one long name alone is that option.
                      Row{{"--qui"}, "1:--qui= |"}, Row{{"--q"}, "1:--q= |"},
                      Row{{"--h"}, "0:--h= |"}, Row{{"--output-d", "out"}, "3:--output-d=out |"},
                      Row{{"--output-d=out"}, "3:--output-d+out |"}, Row{{"--outl"}, "5:--outl= |"},
                      Row{{"--outline"}, "5:--outline= |"}));

INSTANTIATE_TEST_SUITE_P(
    Errors, Reads,
    ::testing::Values(Row{{"--bogus"}, "error: unrecognised option '--bogus'"},
                      Row{{"--bogus", "--help"}, "error: unrecognised option '--bogus'"},
                      Row{{"-x"}, "error: unrecognised option '-x'"},
                      Row{{"--Quiet"}, "error: unrecognised option '--Quiet'"},
                      Row{{"--quieter"}, "error: unrecognised option '--quieter'"},
                      // A prefix of two long names names both; the toolkit's
                      // options are only taken whole.
                      Row{{"--out", "x"},
                          "error: option '--out' is ambiguous; possibilities: '--output-dir' "
                          "'--outline'"},
                      Row{{"--o=x"},
                          "error: option '--o' is ambiguous; possibilities: '--output-dir' "
                          "'--outline'"},
                      Row{{"--plat", "xcb"}, "error: unrecognised option '--plat'"},
                      Row{{"-plat", "xcb"}, "error: unrecognised option '-plat'"},
                      Row{{"-quiet"}, "error: unrecognised option '-quiet'"},
                      Row{{"-hq"}, "error: unrecognised option '-hq'"},
                      Row{{"--=x"}, "error: unrecognised option '--=x'"},
                      Row{{"--quiet=yes"}, "error: option '--quiet' takes no value"},
                      Row{{"-C"}, "error: option '-C' needs a directory"},
                      Row{{"-C", ""}, "error: option '-C' needs a directory"},
                      Row{{"--output-dir="}, "error: option '--output-dir' needs a directory"},
                      Row{{"--output-dir"}, "error: option '--output-dir' needs a directory"},
                      Row{{"-platform"}, "error: option '-platform' needs a value"}));

TEST(UsageErrors, QuoteTheirText) { EXPECT_EQ(Quoted("a b"), "'a b'"); }

}  // namespace
}  // namespace keldo::options
