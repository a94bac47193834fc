// The POSIX layer's directory locks: flock() on the directory itself, a
// bounded wait that can be given up, and the holder from /proc/locks.
#include "keldo/io/posix_file_system.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "keldo/errors.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::DirectoryPath;
using posix_io::RetryInterrupted;
using posix_io::UniqueFd;

namespace {

// flock() locks belong to an open directory, so a second lock of the same
// directory (under another path) by this process would wait for itself:
// the file system keeps the directories it holds, and a lock of one of
// them again is granted at once and holds nothing.
class PosixDirectoryLock final : public DirectoryLock {
 public:
  PosixDirectoryLock(UniqueFd fd, std::vector<std::pair<dev_t, ino_t>>& held,
                     std::pair<dev_t, ino_t> identity)
      : fd_(std::move(fd)), held_(held), identity_(identity) {
    if (fd_.Get() >= 0) held_.push_back(identity_);  // capacity reserved by the caller
  }
  ~PosixDirectoryLock() override {
    if (fd_.Get() < 0) return;
    const auto it = std::find(held_.begin(), held_.end(), identity_);
    if (it != held_.end()) held_.erase(it);
  }
  PosixDirectoryLock(const PosixDirectoryLock&) = delete;
  PosixDirectoryLock& operator=(const PosixDirectoryLock&) = delete;

 private:
  UniqueFd fd_;  // closing it releases the lock
  std::vector<std::pair<dev_t, ino_t>>& held_;
  std::pair<dev_t, ino_t> identity_;
};

// Whether a failed flock() means the file system has no locks at all.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// Takes the lock of the open directory `fd` if no one holds it; true when
// it is held now (or the file system has no locks at all).
bool TryLock(int fd) {
  if (RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  if (LocksUnsupported(errno)) return true;
  ThrowForErrno(errno);
}

// How long a waiting lock sleeps between attempts: a tenth of a second.
constexpr long kLockPollNanoseconds = 100L * 1000 * 1000;

// The process holding the flock() lock of the file `locked`, from
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"); 0 when
// the system does not tell.
long LockHolder(const struct stat& locked) {
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  char line[256];
  long holder = 0;
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16];
    long pid = 0;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major_number,
                    &minor_number, &inode) == 5 &&
        std::string_view(kind) == "FLOCK" && major_number == major(locked.st_dev) &&
        minor_number == minor(locked.st_dev) && inode == locked.st_ino) {
      holder = pid;
    }
  }
  std::fclose(locks);
  return holder;
}

}  // namespace

std::unique_ptr<DirectoryLock> PosixFileSystem::LockDirectory(const std::string& directory,
                                                              const LockWait& wait) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }));
  if (fd.Get() < 0) ThrowForErrno(errno, errno == ENOENT);
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) ThrowForErrno(errno);
  const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
  if (std::find(held_locks_.begin(), held_locks_.end(), identity) != held_locks_.end()) {
    return std::make_unique<PosixDirectoryLock>(UniqueFd(), held_locks_, identity);
  }
  held_locks_.reserve(held_locks_.size() + 1);
  if (!TryLock(fd.Get())) {
    const long holder = LockHolder(status);
    if (wait.limit_ms == 0) throw ELockNotGranted(LockHeldTooLongMessage(holder, 0));
    if (wait.on_wait) wait.on_wait(directory, holder);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      if (waited.count() >= wait.limit_ms) {
        throw ELockNotGranted(LockHeldTooLongMessage(holder, wait.limit_ms));
      }
      if (wait.keep_waiting && !wait.keep_waiting()) throw ELockNotGranted(kLockWaitGivenUp);
      const struct timespec pause {0, kLockPollNanoseconds};
      ::nanosleep(&pause, nullptr);
      if (TryLock(fd.Get())) break;
    }
  }
  return std::make_unique<PosixDirectoryLock>(std::move(fd), held_locks_, identity);
}

}  // namespace keldo
