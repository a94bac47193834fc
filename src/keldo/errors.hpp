// Failure kinds raised by the conversion core.
//
// Every failure carries one message text, which is exactly what the user is
// shown (the window adds a full stop by its own rule). A failure may also
// carry a location -- the coefficient file, record and field where it
// happened -- for front ends that have no status line to show it; the message
// text never includes it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace keldo {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message);

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Where the failure happened, for example
  // "lowprec/saturne.2004: record 17, cmy[3]"; empty when unknown.
  const std::string& Location() const noexcept { return location_; }
  void SetLocation(std::string location) { location_ = std::move(location); }

 private:
  std::string message_;
  std::string location_;
};

// A number text that does not convert.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A value too large for the precision it is stored in.
class EOverflow : public Exception {
 public:
  using Exception::Exception;
};

// Runs `operation` and, when it fails, marks the failure with `location`
// (a coefficient file, record and field, or a unit) before passing it on.
// `location` is either the text itself or a callable that makes it, called
// only on failure, so that a location naming the part being worked on
// (a record's field) costs nothing while all goes well. Every failure of
// the core gets its location through here.
template <typename Location, typename Operation>
decltype(auto) AtLocation(const Location& location, Operation operation) {
  try {
    return operation();
  } catch (Exception& failure) {
    if constexpr (std::is_invocable_v<const Location&>) {
      failure.SetLocation(location());
    } else {
      failure.SetLocation(location);
    }
    throw;
  }
}

// The message of the floating-point overflow failure.
inline constexpr const char* kFloatingPointOverflow = "Floating point overflow";

// An input/output failure with its error code. Codes 1 to 5, 32, 112 and
// 1117 are Windows error numbers; 100 to 106 are the input/output layer's
// own.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int error_code);

  int ErrorCode() const noexcept { return error_code_; }

  // "File not found" for 2, ..., "I/O error N" for any code not in the table.
  static std::string MessageFor(int error_code);
  // True for the codes with a message of their own (not "I/O error N").
  static bool HasOwnMessage(int error_code) noexcept;

 private:
  int error_code_;
};

// Error codes with a message of their own.
namespace io_error {
// Windows' "incorrect function": the file is a FIFO, socket or device,
// whose size and position a reader cannot rely on. Shown as "I/O error 1".
inline constexpr int kNotRegularFile = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;  // a directory on the path is missing
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;  // shown as "I/O error 32"
inline constexpr int kReadBeyondEnd = 100;
// The layer's own "Disk full", kept for its message; nothing raises it.
inline constexpr int kDiskFullLayer = 101;
inline constexpr int kInvalidNumericInput = 106;
// Windows' "disk full": what a run reports when the disk or the quota is
// full. Shown as "I/O error 112".
inline constexpr int kDiskFull = 112;
// Windows' device I/O error: a read or write the device failed, and any
// system error whose own number has a message of its own. Shown as "I/O
// error 1117".
inline constexpr int kDeviceIoError = 1117;
}  // namespace io_error

// A directory lock that another process held for longer than the run
// would wait, or a wait given up by the caller.
class ELockNotGranted : public Exception {
 public:
  using Exception::Exception;
};

// "Another conversion (process 123) held the lock for 30 s" ("... holds
// the lock" for no wait); the process is named where `holder` is known
// (not 0).
std::string LockHeldTooLongMessage(long holder, std::uint32_t waited_ms);
// The message of a wait given up by the caller.
inline constexpr const char* kLockWaitGivenUp = "Gave up waiting for another conversion";

}  // namespace keldo
