// The POSIX layer's directory locks: flock() on the directory itself, a
// bounded wait that can be given up, and the holder from /proc/locks.
#include "keldo/io/posix_file_system.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>  // kill(), to ask whether a holder still lives
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>
#include <system_error>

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

// The next word of `line` (from `at` on), skipping blanks.
std::string_view NextWord(std::string_view line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::size_t start = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\n') ++at;
  return line.substr(start, at - start);
}

// Reads all of `text` as a number in `base`; false when it is not one.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The holder's process id in one line of /proc/locks when the line is the
// flock() lock (not a waiter, "->") of the file `locked`; else 0.
long HolderInLine(std::string_view line, const struct stat& locked) {
  std::size_t at = 0;
  NextWord(line, at);  // "1:"
  if (NextWord(line, at) != "FLOCK") return 0;
  NextWord(line, at);  // ADVISORY
  NextWord(line, at);  // WRITE
  long pid = 0;
  if (!ReadNumber(NextWord(line, at), pid)) return 0;
  const std::string_view identity = NextWord(line, at);  // "08:01:1234"
  const std::size_t first = identity.find(':');
  const std::size_t second = identity.find(':', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return 0;
  unsigned major_number = 0;
  unsigned minor_number = 0;
  unsigned long long inode = 0;
  if (!ReadNumber(identity.substr(0, first), major_number, 16) ||
      !ReadNumber(identity.substr(first + 1, second - first - 1), minor_number, 16) ||
      !ReadNumber(identity.substr(second + 1), inode)) {
    return 0;
  }
  const bool same = major_number == major(locked.st_dev) && minor_number == minor(locked.st_dev) &&
                    inode == locked.st_ino;
  return same ? pid : 0;
}

// The process holding the flock() lock of the file `locked`, from
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"); 0 when
// the system does not tell.
long LockHolder(const struct stat& locked) {
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  char line[256];
  long holder = 0;
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    holder = HolderInLine(line, locked);
  }
  static_cast<void>(std::fclose(locks));
  // The line gives the process that took the lock; a child that inherited
  // the descriptor may hold it on after that process has ended. A holder
  // is named only while it lives (EPERM: alive, of another user).
  if (holder != 0 && ::kill(static_cast<pid_t>(holder), 0) != 0 && errno != EPERM) return 0;
  return holder;
}

}  // namespace

std::unique_ptr<DirectoryLock> PosixFileSystem::LockDirectory(const std::string& directory,
                                                              const LockWait& wait) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        // The holder now: the one waited for may have passed the lock on.
        throw ELockNotGranted(LockHeldTooLongMessage(LockHolder(status), wait.limit_ms));
      }
      if (wait.keep_waiting && !wait.keep_waiting()) throw ELockNotGranted(kLockWaitGivenUp);
      const struct timespec pause { 0, kLockPollNanoseconds };
      ::nanosleep(&pause, nullptr);
      if (TryLock(fd.Get())) break;
    }
  }
  return std::make_unique<PosixDirectoryLock>(std::move(fd), held_locks_, identity);
}

}  // namespace keldo
