// FailureCode: the error code a call of the file layer fails with, for
// tables of (call, expected code).
#pragma once

#include <functional>

#include "keldo/errors.hpp"

namespace keldo::testing {

// The EInOutError code `action` fails with; 0 when it does not fail.
inline int FailureCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& failure) {
    return failure.ErrorCode();
  }
  return 0;
}

}  // namespace keldo::testing
