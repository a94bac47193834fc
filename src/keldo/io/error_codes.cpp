#include "keldo/io/error_codes.hpp"

#include <cerrno>
#include <new>

namespace keldo {

namespace {

struct ErrnoRow {
  int errno_value;
  int code;
};

// Each row maps a Linux error to the Windows error number of the same
// condition, so a user sees the same message on either system.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, io_error::kFileNotFound},       // the file does not exist
    {ENOTDIR, io_error::kInvalidFilename},   // a path component is no directory
    {EMFILE, io_error::kTooManyOpenFiles},   // the process is out of descriptors
    {ENFILE, io_error::kTooManyOpenFiles},   // the system is out of descriptors
    {EACCES, io_error::kAccessDenied},       // permission refused
    {EPERM, io_error::kAccessDenied},        // operation refused (e.g. immutable)
    {EROFS, io_error::kAccessDenied},        // read-only medium
    {EISDIR, io_error::kAccessDenied},       // a directory where a file belongs
    {ETXTBSY, io_error::kSharingViolation},  // in use, not shared for writing
    {EBUSY, io_error::kSharingViolation},    // in use by the system
    {ENOSPC, io_error::kDiskFull},           // no space left on the device
#ifdef EDQUOT                                // not in the Windows C library
    {EDQUOT, io_error::kDiskFull},           // quota exhausted: full for this user
#endif
    {EFBIG, io_error::kDiskFull},  // the file-size limit: full for this process
    {EIO, kDeviceIoError},         // the device failed the transfer
};

}  // namespace

int ErrorCodeForErrno(int errno_value, bool parent_missing) noexcept {
  if (errno_value == ENOENT && parent_missing) return io_error::kInvalidFilename;
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.errno_value == errno_value) return row.code;
  }
  // Any other error is shown by its own number, "I/O error N" -- unless
  // that number has a message of its own (ENETUNREACH is 101, which would
  // read "Disk full"): such errors are shown as the device error instead.
  if (EInOutError::HasOwnMessage(errno_value)) return kDeviceIoError;
  return errno_value;
}

void ThrowForErrno(int errno_value, bool parent_missing) {
  // The system is out of memory for the call: the run's own failure of that
  // kind, not an I/O error.
  if (errno_value == ENOMEM) throw std::bad_alloc();
  throw EInOutError(ErrorCodeForErrno(errno_value, parent_missing));
}

}  // namespace keldo
