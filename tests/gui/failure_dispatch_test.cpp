// The failure display of the forms layer, which both backends install their
// box in: what leaves a handler becomes one box with its message and the
// full stop of the fixed rule, and goes no further.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/forms/failure_dispatch.hpp"
#include "keldo/errors.hpp"

namespace keldo {
namespace {

// Records the text of every box in boxes_ instead of showing it, so a test can raise a failure
// through DispatchEvent and then compare what was shown. The installed box is state outside the
// fixture and captures this, so TearDown must replace it before the fixture is destroyed, or a
// later failure would call into a dead object.
class FailureDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::SetFailureBox([this](const std::string& text) { boxes_.push_back(text); });
  }
  void TearDown() override { forms::SetFailureBox({}); }

  std::vector<std::string> boxes_;
};

TEST_F(FailureDispatchTest, OneBoxPerFailureWithTheFullStopRule) {
  const struct {
    const char* what;
    // A plain function pointer is enough because none of the lambdas in the table captures
    // anything.
    void (*raise)();
    const char* box;
  } cases[] = {
      {"keldo::Exception", [] { throw Exception("File not found"); }, "File not found."},
      {"a digit", [] { throw Exception("I/O error 32"); }, "I/O error 32."},
      {"a full stop", [] { throw Exception("Done."); }, "Done."},
      {"a closing parenthesis", [] { throw Exception("x (y)"); }, "x (y)"},
      {"empty", [] { throw Exception(""); }, ""},
      {"std::exception", [] { throw std::runtime_error("Cannot open the folder /x: gone"); },
       "Cannot open the folder /x: gone."},
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"anything else", [] { throw 42; }, "Unknown failure."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows run in one fixture, so without this a row would also see the boxes of the rows
    // before it.
    boxes_.clear();
    forms::DispatchEvent(c.raise);
    // Comparing the whole vector checks the count as well as the text: the empty message must
    // still give one box, holding "".
    EXPECT_EQ(boxes_, std::vector<std::string>{c.box});
  }
}

TEST_F(FailureDispatchTest, NoBoxWhenTheHandlerReturns) {
  // Shows that the handler was really called; a dispatcher that did nothing would also leave
  // boxes_ empty.
  bool ran = false;
  forms::DispatchEvent([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FailureDispatchTest, AMessageGetsTheSameRule) {
  forms::ShowFailureMessage("Cannot open the folder C:\\Data: Access is denied");
  EXPECT_EQ(boxes_, std::vector<std::string>{"Cannot open the folder C:\\Data: Access is denied."});
}

// Uses no fixture, so it has to remove its throwing box itself.
TEST(FailureDispatch, ABoxThatFailsGoesNoFurther) {
  forms::SetFailureBox([](const std::string&) { throw std::bad_alloc(); });
  EXPECT_NO_THROW(forms::DispatchEvent([] { throw Exception("x"); }));
  // From here on an empty function is installed, and the next dispatch has no box to call.
  forms::SetFailureBox({});
  EXPECT_NO_THROW(forms::DispatchEvent([] { throw Exception("no box installed"); }));
}

}  // namespace
}  // namespace keldo
