#include "keldo/errors.hpp"

#include <utility>

namespace keldo {

Exception::Exception(std::string message) : message_(std::move(message)) {}

EInOutError::EInOutError(int error_code)
    : Exception(MessageFor(error_code)), error_code_(error_code) {}

std::string EInOutError::MessageFor(int error_code) {
  switch (error_code) {
    case io_error::kFileNotFound:
      return "File not found";
    case io_error::kInvalidFilename:
      return "Invalid filename";
    case io_error::kTooManyOpenFiles:
      return "Too many open files";
    case io_error::kAccessDenied:
      return "File access denied";
    case io_error::kReadBeyondEnd:
      return "Read beyond end of file";
    case io_error::kDiskFull:
      return "Disk full";
    case io_error::kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(error_code);
  }
}

}  // namespace keldo
