// The failure display of a forms program, the same for every backend.
//
// Failures never cross a toolkit's event loop: every event handler runs
// through DispatchEvent, which catches whatever leaves it and hands it to
// HandleFailure. That takes the failure's message (FailureMessage), adds
// the full stop by the fixed rule of FailureDisplayText and shows the text
// in the box the backend's application object has installed (one OK
// button, the stop icon, the application title as caption), then returns
// to the event loop. Before a box is installed, or after, a failure is
// dropped.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace keldo::forms {

// Shows one box text as it stands, and returns when the user has closed
// the box.
using FailureBox = std::function<void(const std::string& box_text)>;

// Installs the box of the failure display; an empty one removes it.
void SetFailureBox(FailureBox box);

// Shows a failure's message: FailureDisplayText(message) in the box.
void ShowFailureMessage(const std::string& message);

// The failure display for a failure that left an event handler. A failure
// while showing it (out of memory) is dropped: the loop must go on.
void HandleFailure(std::exception_ptr failure) noexcept;

// Runs an event handler; a failure that leaves it goes to HandleFailure
// and goes no further.
void DispatchEvent(const std::function<void()>& handler) noexcept;

}  // namespace keldo::forms
