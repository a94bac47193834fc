#include "gui/forms/failure_dispatch.hpp"

#include <utility>

#include "gui/forms/failure_message.hpp"
#include "keldo/failure_text.hpp"

namespace keldo::forms {

namespace {

FailureBox& InstalledBox() {
  static FailureBox box;
  return box;
}

}  // namespace

void SetFailureBox(FailureBox box) { InstalledBox() = std::move(box); }

void ShowFailureMessage(const std::string& message) {
  if (InstalledBox()) InstalledBox()(FailureDisplayText(message));
}

void HandleFailure(std::exception_ptr failure) noexcept {
  try {
    ShowFailureMessage(FailureMessage(failure));
  } catch (...) {
    // Showing the failure failed as well; there is nowhere left to report
    // it, and the event loop must go on.
  }
}

void DispatchEvent(const std::function<void()>& handler) noexcept {
  const std::exception_ptr failure = RunHandler(handler);
  if (failure != nullptr) HandleFailure(failure);
}

}  // namespace keldo::forms
