// The error codes of failed file operations: which system error becomes
// which code of EInOutError.
#pragma once

#include "keldo/errors.hpp"

namespace keldo {

using io_error::kDeviceIoError;

// The EInOutError code for `errno_value`. `parent_missing` tells whether
// the directory of the path was found missing, which turns ENOENT into
// "Invalid filename".
int ErrorCodeForErrno(int errno_value, bool parent_missing = false) noexcept;

// ENOMEM throws std::bad_alloc instead.
[[noreturn]] void ThrowForErrno(int errno_value, bool parent_missing = false);

}  // namespace keldo
