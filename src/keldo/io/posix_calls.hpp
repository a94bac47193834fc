// PosixCalls: the system calls of the POSIX file layer that tests need to
// see fail in ways a real disk rarely shows: a read or write interrupted by
// a signal (EINTR), one that moves fewer bytes than asked, a file system
// that refuses hard links, a full disk at a reservation, a file system
// without permission bits.
//
// The layer calls them only through ActivePosixCalls(); by default they are
// the system's own. A test may replace members and must put the defaults
// back (PosixCalls{}) before it ends.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace keldo {

struct PosixCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  int (*fchmod)(int fd, mode_t mode);

  PosixCalls();
};

PosixCalls& ActivePosixCalls() noexcept;

}  // namespace keldo
