/*
 * RunHandler captures what a handler throws; FailureMessage rethrows it to choose a text by its
 * type.
 */
#include "gui/forms/failure_message.hpp"

#include <new>

#include "keldo/errors.hpp"

namespace keldo::forms {

std::string FailureMessage(std::exception_ptr failure) {
  try {
    // The pointer must not be null, so callers test RunHandler's result first.
    std::rethrow_exception(failure);
  } catch (const Exception& exception) {
    return exception.Message();
  } catch (const std::bad_alloc&) {
    // This handler has to precede the one for std::exception, the base of bad_alloc.
    return "Out of memory";
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "Unknown failure";
  }
}

std::exception_ptr RunHandler(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace keldo::forms
