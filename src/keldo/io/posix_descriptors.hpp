// What the files of the POSIX file layer share: retrying interrupted
// calls, owning a descriptor, splitting paths, writing everything through
// to the disk, and removing a name just created when what follows fails.
// Internal to src/keldo/io: nothing outside the POSIX layer includes it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "keldo/io/error_codes.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/posix_calls.hpp"

namespace keldo::posix_io {

// The block of a copy (backups, writing a unit in place).
constexpr std::size_t kCopyBlockBytes = kFileBlockBytes;

// Calls `call` until it is not interrupted by a signal.
template <typename Call>
auto RetryInterrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

// Owns one descriptor; closing it cannot fail in a way worth reporting
// (on Linux the descriptor is gone even when close() says EINTR).
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int Get() const noexcept { return fd_; }
  int Release() noexcept { return std::exchange(fd_, -1); }
  void Reset() noexcept {
    if (fd_ >= 0) ::close(Release());
  }

 private:
  int fd_;
};

// "dir/sub/", "name" for "dir/sub/name"; "", "name" for "name".
inline std::pair<std::string, std::string> SplitDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The path to open a directory by: "." for the root.
inline std::string DirectoryPath(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

inline void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put =
        RetryInterrupted([&] { return ActivePosixCalls().write(fd, bytes.data(), bytes.size()); });
    if (put < 0) ThrowForErrno(errno);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Writes the file's data through to the disk. A file system that cannot
// (EINVAL) has nothing more to write.
inline void SyncData(int fd) {
  if (RetryInterrupted([&] { return ::fdatasync(fd); }) != 0 && errno != EINVAL) {
    ThrowForErrno(errno);
  }
}

// What `status` says of a name, as StatName tells it.
inline NameStatus NameStatusOf(const struct stat& status) noexcept {
  NameStatus name;
  name.exists = true;
  name.regular = S_ISREG(status.st_mode);
  name.owned = status.st_uid == ::geteuid();
  name.links = static_cast<std::uint64_t>(status.st_nlink);
  name.device = static_cast<std::uint64_t>(status.st_dev);
  name.inode = static_cast<std::uint64_t>(status.st_ino);
  return name;
}

// Whether another user may change the names of the directory described by
// `directory`: it is sticky with group or other write, or owned by someone
// other than this user and root. A symbolic link there is followed only
// where this user or root owns it, and a name is used only while it is
// the file judged (SameJudgedFile).
inline bool LinksDistrusted(const struct stat& directory) noexcept {
  const uid_t user = ::geteuid();
  const bool sticky_shared =
      (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return sticky_shared || (directory.st_uid != user && directory.st_uid != 0);
}

// Opens the existing `path` under `root_fd` with `flags`, never following
// a symbolic link at its end, and throws 5 unless what it opened is the
// file judged as `judged`: a name swapped for a link, a node or another
// file since the judgement is refused before a byte moves.
inline UniqueFd OpenJudged(int root_fd, const std::string& path, int flags,
                           const NameStatus& judged) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd, path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }));
  if (fd.Get() < 0) {
    // A link (ELOOP), a FIFO without a reader (ENXIO), or a name gone that
    // was judged present: not the file judged.
    if (errno == ELOOP || errno == ENXIO || (errno == ENOENT && judged.exists)) {
      throw EInOutError(io_error::kAccessDenied);
    }
    ThrowForErrno(errno);
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) ThrowForErrno(errno);
  if (!SameJudgedFile(judged, NameStatusOf(status))) throw EInOutError(io_error::kAccessDenied);
  return fd;
}

// Removes a name just created, and its cleanup registration, when what
// follows its creation fails.
class CreatedName {
 public:
  CreatedName(int root_fd, const std::string& path) noexcept : root_fd_(root_fd), path_(path) {}
  ~CreatedName() {
    if (kept_) return;
    UnregisterCleanup(FindCleanup(root_fd_, path_.c_str()));
    ::unlinkat(root_fd_, path_.c_str(), 0);
  }
  CreatedName(const CreatedName&) = delete;
  CreatedName& operator=(const CreatedName&) = delete;
  void Keep() noexcept { kept_ = true; }

 private:
  int root_fd_;
  const std::string& path_;
  bool kept_ = false;
};

}  // namespace keldo::posix_io
