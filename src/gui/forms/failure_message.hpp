// FailureMessage: the message text of a failure that left an event handler,
// for the failure display of either backend.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace keldo::forms {

// Its own text for keldo::Exception and std::exception, "Out of memory" for
// running out of memory, "Unknown failure" for anything else.
std::string FailureMessage(std::exception_ptr failure);

// Runs an event handler; returns the failure that left it, or null.
std::exception_ptr RunHandler(const std::function<void()>& handler) noexcept;

}  // namespace keldo::forms
