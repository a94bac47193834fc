// The full-stop rule that every front end applies to a failure's message.
#include "keldo/failure_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace keldo {
namespace {

struct FullStopCase {
  std::string message;
  std::string shown;
};

void PrintTo(const FullStopCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.message);
}

class FailureDisplayTextTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FailureDisplayTextTest, AppliesTheFullStopRule) {
  EXPECT_EQ(FailureDisplayText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FailureDisplayTextTest,
    ::testing::Values(
        // Added after letters, digits, and the punctuation above 0x2E.
        FullStopCase{"File not found", "File not found."},
        FullStopCase{"I/O error 32", "I/O error 32."},
        FullStopCase{"'1.5D+03' is not a valid floating point value",
                     "'1.5D+03' is not a valid floating point value."},
        FullStopCase{"x:", "x:."}, FullStopCase{"x/", "x/."}, FullStopCase{"x?", "x?."},
        FullStopCase{"x0", "x0."}, FullStopCase{"x~", "x~."}, FullStopCase{"x\x7f", "x\x7f."},
        // A byte from 0x80 up compares as unsigned: a full stop is added.
        FullStopCase{"caf\xe9", "caf\xe9."}, FullStopCase{"\x80", "\x80."},
        // Not added after the full stop itself, blanks, control bytes, or
        // "!" to "-" (0x21-0x2D).
        FullStopCase{"Done.", "Done."}, FullStopCase{"x ", "x "}, FullStopCase{"x\n", "x\n"},
        FullStopCase{"x\t", "x\t"}, FullStopCase{std::string("x\0", 2), std::string("x\0", 2)},
        FullStopCase{"x!", "x!"}, FullStopCase{"x'", "x'"}, FullStopCase{"x)", "x)"},
        FullStopCase{"x,", "x,"}, FullStopCase{"x-", "x-"},
        // An empty message stays empty.
        FullStopCase{"", ""}));

}  // namespace
}  // namespace keldo
