/*
 * Builds the texts of the failures shown to the user. I/O error codes are looked up in one small
 * table, which both HasOwnMessage and MessageFor consult, so the two agree on which codes have
 * their own wording. The lock message is assembled from the holder and the time waited.
 */
#include "keldo/errors.hpp"

#include <utility>

namespace keldo {

namespace {

struct OwnMessage {
  int code;
  const char* message;
};

// The codes with a message of their own; any other reads "I/O error N".
constexpr OwnMessage kOwnMessages[] = {
    {io_error::kFileNotFound, "File not found"},
    {io_error::kInvalidFilename, "Invalid filename"},
    {io_error::kTooManyOpenFiles, "Too many open files"},
    {io_error::kAccessDenied, "File access denied"},
    {io_error::kReadBeyondEnd, "Read beyond end of file"},
    {io_error::kDiskFullLayer, "Disk full"},
    {io_error::kInvalidNumericInput, "Invalid numeric input"},
};

// Returns null for a code not in the table; MessageFor then falls back to the numbered text.
const char* FindOwnMessage(int error_code) noexcept {
  for (const OwnMessage& row : kOwnMessages) {
    if (row.code == error_code) return row.message;
  }
  return nullptr;
}

}  // namespace

Exception::Exception(std::string message) : message_(std::move(message)) {}

// MessageFor runs before the base and error_code_ are initialized, so it must work from its
// argument alone.
EInOutError::EInOutError(int error_code)
    : Exception(MessageFor(error_code)), error_code_(error_code) {}

bool EInOutError::HasOwnMessage(int error_code) noexcept {
  return FindOwnMessage(error_code) != nullptr;
}

std::string EInOutError::MessageFor(int error_code) {
  if (const char* message = FindOwnMessage(error_code)) return message;
  return "I/O error " + std::to_string(error_code);
}

std::string LockHeldTooLongMessage(long holder, std::uint32_t waited_ms) {
  // Appended piece by piece: "literal" + std::string trips g++ 12's
  // -Wrestrict at -O3.
  std::string message = "Another conversion";
  // A holder of 0 leaves the process number out.
  if (holder != 0) {
    message += " (process ";
    message += std::to_string(holder);
    message += ')';
  }
  // Rounds to the nearest tenth of a second: 1250 ms gives 13, shown as "1.3 s", while 2000 ms
  // gives 20, shown as "2 s".
  const std::uint32_t tenths = (waited_ms + 50) / 100;
  if (waited_ms == 0) return message + " holds the lock";
  message += " held the lock for ";
  message += std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    message += '.';
    message += std::to_string(tenths % 10);
  }
  return message + " s";
}

}  // namespace keldo
