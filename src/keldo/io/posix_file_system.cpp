#include "keldo/io/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "keldo/errors.hpp"
#include "keldo/io/buffered_file.hpp"
#include "keldo/io/error_codes.hpp"
#include "keldo/io/interruption.hpp"
#include "keldo/io/posix_calls.hpp"

namespace keldo {

PosixCalls::PosixCalls()
    : read(::read), write(::write), linkat(::linkat), fallocate(::fallocate), fchmod(::fchmod) {}

PosixCalls& ActivePosixCalls() noexcept {
  static PosixCalls calls;
  return calls;
}

namespace {

// The block of a copy (backups, writing a unit in place): as large as the
// input and output buffers.
constexpr std::size_t kCopyBlockBytes = std::size_t{64} * 1024;
// The kernel's own limit on links followed in one lookup (MAXSYMLINKS).
constexpr int kMaxLinksFollowed = 40;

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
std::pair<std::string, std::string> SplitDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The path to open a directory by: "." for the root.
std::string DirectoryPath(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryInterrupted(
        [&] { return ActivePosixCalls().write(fd, bytes.data(), bytes.size()); });
    if (put < 0) ThrowForErrno(errno);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Writes the file's data through to the disk. A file system that cannot
// (EINVAL) has nothing more to write.
void SyncData(int fd) {
  if (RetryInterrupted([&] { return ::fdatasync(fd); }) != 0 && errno != EINVAL) {
    ThrowForErrno(errno);
  }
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

// Reads through the file system's one 64 KiB block (buffered_file.hpp).
class PosixInputFile final : public BufferedInputFile {
 public:
  PosixInputFile(UniqueFd fd, std::unique_ptr<char[]>& shared_block)
      : BufferedInputFile(shared_block), fd_(std::move(fd)) {}

  std::uint64_t Size() override {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) ThrowForErrno(errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  void Close() override { fd_.Reset(); }

 private:
  std::size_t ReadBlock(std::span<char> block) override {
    const ssize_t got = RetryInterrupted(
        [&] { return ActivePosixCalls().read(fd_.Get(), block.data(), block.size()); });
    if (got < 0) ThrowForErrno(errno);
    return static_cast<std::size_t>(got);
  }

  UniqueFd fd_;
};

class PosixOutputFile final : public BufferedOutputFile<OutputFile> {
 public:
  PosixOutputFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  const std::string& Path() const override { return path_; }

  void Close() override {
    if (fd_.Get() < 0) return;
    try {
      Flush();
    } catch (...) {
      fd_.Reset();
      throw;
    }
    UniqueFd fd = std::move(fd_);
    SyncData(fd.Get());
    // A write error the system reports only now (e.g. on a network file
    // system) arrives here as ENOSPC or EIO.
    if (::close(fd.Release()) != 0 && errno != EINTR) ThrowForErrno(errno);
  }

 private:
  void WriteBlock(std::string_view bytes) override { WriteAll(fd_.Get(), bytes); }

  UniqueFd fd_;
  std::string path_;
};

// A scratch file: an O_TMPFILE file (no name at all) where the file system
// offers them, else a file whose name is removed at once.
class PosixScratchFile final : public BufferedOutputFile<ScratchFile> {
 public:
  explicit PosixScratchFile(UniqueFd fd) : fd_(std::move(fd)) {}

  const std::string& Path() const override { return path_; }
  // The descriptor stays open: the bytes are read back until the file goes.
  void Close() override { Flush(); }

  std::uint64_t Size() override {
    Flush();
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) ThrowForErrno(errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) override {
    Flush();
    const ssize_t got = RetryInterrupted([&] {
      return ::pread(fd_.Get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
    });
    if (got < 0) ThrowForErrno(errno);
    return static_cast<std::size_t>(got);
  }

 private:
  void WriteBlock(std::string_view bytes) override { WriteAll(fd_.Get(), bytes); }

  UniqueFd fd_;
  std::string path_;  // always empty: the file has no name
};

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

// Whether a failed link means only that this file system (or this file)
// takes no hard links, so a copy must serve instead.
bool LinksRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == ENOSYS ||
         error == EMLINK;
}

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

PosixFileSystem::PosixFileSystem(const std::filesystem::path& root)
    : root_fd_(RetryInterrupted(
          [&] { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })) {
  if (root_fd_ < 0) ThrowForErrno(errno, /*parent_missing=*/true);
}

PosixFileSystem::~PosixFileSystem() {
  // Names still registered stay on disk for the next run's recovery; the
  // descriptor they are relative to goes now.
  UnregisterCleanupsOf(root_fd_);
  ::close(root_fd_);
}

void PosixFileSystem::Fail(int errno_value, const std::string& path) const {
  ThrowForErrno(errno_value, errno_value == ENOENT && ParentMissing(path));
}

bool PosixFileSystem::ParentMissing(const std::string& path) const {
  const std::string directory = SplitDirectory(path).first;
  if (directory.empty()) return false;
  struct stat status {};
  return ::fstatat(root_fd_, directory.c_str(), &status, 0) != 0 ||
         !S_ISDIR(status.st_mode);
}

void PosixFileSystem::Register(const std::string& path) noexcept {
  static_cast<void>(RegisterForCleanup(root_fd_, path.c_str()));
}

void PosixFileSystem::Unregister(const std::string& path) noexcept {
  UnregisterCleanup(FindCleanup(root_fd_, path.c_str()));
}

std::unique_ptr<InputFile> PosixFileSystem::OpenForReading(const std::string& path) {
  // O_NONBLOCK: a FIFO in place of a file must not hang the open.
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }));
  if (fd.Get() < 0) {
    const int error = errno;
    // A socket does not open at all (ENXIO): it is no file to read either.
    struct stat status {};
    if (error == ENXIO && ::fstatat(root_fd_, path.c_str(), &status, 0) == 0 &&
        S_ISSOCK(status.st_mode)) {
      throw EInOutError(io_error::kNotRegularFile);
    }
    Fail(error, path);
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) ThrowForErrno(errno);
  // A directory is no file to read. A FIFO, socket or device has no size
  // or position that the end-of-file test could trust: reading one could
  // block, or end early and lose records.
  if (S_ISDIR(status.st_mode)) throw EInOutError(io_error::kAccessDenied);
  if (!S_ISREG(status.st_mode)) throw EInOutError(io_error::kNotRegularFile);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowForErrno(errno);
  return std::make_unique<PosixInputFile>(std::move(fd), shared_block_);
}

std::string PosixFileSystem::ResolveUnit(const std::string& path) {
  std::string current = path;
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat status {};
    if (::fstatat(root_fd_, current.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return current;  // a new file, or a dangling link's target
      Fail(errno, current);
    }
    if (!S_ISLNK(status.st_mode)) {
      // A device, FIFO or socket is no unit: replacing it would put a
      // regular file in place of the node (a directory is refused later).
      if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        throw EInOutError(io_error::kAccessDenied);
      }
      return current;
    }

    const std::string directory = SplitDirectory(current).first;
    struct stat directory_status {};
    if (::fstatat(root_fd_, DirectoryPath(directory).c_str(), &directory_status, 0) != 0) {
      Fail(errno, current);
    }
    // protected_symlinks: in a sticky, world-writable directory a link is
    // followed only when this user or the directory's owner owns it.
    const bool sticky_shared = (directory_status.st_mode & S_ISVTX) != 0 &&
                               (directory_status.st_mode & S_IWOTH) != 0;
    if (sticky_shared && status.st_uid != ::geteuid() &&
        status.st_uid != directory_status.st_uid) {
      throw EInOutError(io_error::kAccessDenied);
    }

    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t length =
        ::readlinkat(root_fd_, current.c_str(), target.data(), target.size());
    if (length < 0) Fail(errno, current);
    if (static_cast<std::size_t>(length) >= target.size()) ThrowForErrno(ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) ThrowForErrno(ENOENT);
    current = target.front() == '/' ? target : directory + target;
  }
  ThrowForErrno(ELOOP);
}

Replaceability PosixFileSystem::CheckReplaceable(const std::string& path) {
  struct stat status {};
  if (::fstatat(root_fd_, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT && !ParentMissing(path)) return Replaceability::ByRename;
    Fail(errno, path);
  }
  // A clear owner-write bit is the read-only mark, which binds root too.
  // Only a regular file (or a link, replaced as a name) is a unit.
  if (!(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) ||
      (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0)) {
    throw EInOutError(io_error::kAccessDenied);
  }
  // Ownership, mode, ACLs, a read-only mount: whatever would refuse this
  // process an open for writing refuses the replacement too.
  if (::faccessat(root_fd_, path.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno, path);
  // The sticky rule: in a sticky directory only the owner of a name, of the
  // directory, or root may rename over it or remove it. A unit this user
  // may write but not replace is written in place.
  struct stat directory_status {};
  if (::fstatat(root_fd_, DirectoryPath(SplitDirectory(path).first).c_str(), &directory_status,
                0) != 0) {
    Fail(errno, path);
  }
  const uid_t user = ::geteuid();
  if ((directory_status.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user &&
      directory_status.st_uid != user) {
    return Replaceability::InPlaceOnly;
  }
  return Replaceability::ByRename;
}

NameStatus PosixFileSystem::StatName(const std::string& path) {
  struct stat status {};
  NameStatus name;
  const char* at = path.empty() ? "." : path.c_str();
  if (::fstatat(root_fd_, at, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return name;
    Fail(errno, path);
  }
  name.exists = true;
  name.regular = S_ISREG(status.st_mode);
  name.owned = status.st_uid == ::geteuid();
  name.links = static_cast<std::uint64_t>(status.st_nlink);
  name.device = static_cast<std::uint64_t>(status.st_dev);
  name.inode = static_cast<std::uint64_t>(status.st_ino);
  return name;
}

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

std::vector<std::string> PosixFileSystem::ListDirectory(const std::string& directory) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }));
  if (fd.Get() < 0) ThrowForErrno(errno, errno == ENOENT);
  DIR* stream = ::fdopendir(fd.Get());
  if (stream == nullptr) ThrowForErrno(errno);
  fd.Release();  // the stream owns it now
  struct Closer {
    DIR* stream;
    ~Closer() { ::closedir(stream); }
  } closer{stream};
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) ThrowForErrno(errno);
  return names;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateExclusive(const std::string& path,
                                                            const std::string& like) {
  struct stat like_status {};
  const bool like_exists =
      ::fstatat(root_fd_, like.c_str(), &like_status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(like_status.st_mode);
  UniqueFd fd;
  {
    // A signal that arrives between the creation and the registration
    // would leave the name: it waits until the name is registered.
    const InterruptionsDeferred deferred;
    fd = UniqueFd(RetryInterrupted([&] {
      return ::openat(root_fd_, path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    }));
    if (fd.Get() >= 0) Register(path);
  }
  if (fd.Get() < 0) {
    const int error = errno;
    if (ErrorCodeForErrno(error) == io_error::kAccessDenied) throw ENewNameRefused(io_error::kAccessDenied);
    Fail(error, path);
  }
  CreatedName created(root_fd_, path);
  if (like_exists) {
    // The group first: changing it may clear the set-group-ID bit, which
    // the mode then puts back where the earlier file had it.
    bool same_group = like_status.st_gid == ::getegid();
    if (!same_group) {
      same_group = ::fchown(fd.Get(), static_cast<uid_t>(-1), like_status.st_gid) == 0;
      if (!same_group && errno != EPERM) ThrowForErrno(errno);
    }
    // The set-user-ID and set-group-ID bits make a program run as its owner
    // and group: never on a file of another owner or group than the
    // earlier one's.
    mode_t mode = like_status.st_mode & 07777;
    if (like_status.st_uid != ::geteuid()) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!same_group) mode &= ~static_cast<mode_t>(S_ISGID);
    // A file system without permission bits (ENOSYS, EOPNOTSUPP) has no
    // mode to keep; any other refusal fails the run as it is.
    if (ActivePosixCalls().fchmod(fd.Get(), mode) != 0 && errno != ENOSYS &&
        errno != EOPNOTSUPP) {
      ThrowForErrno(errno);
    }
  }
  auto file = std::make_unique<PosixOutputFile>(std::move(fd), path);
  created.Keep();
  return file;
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::renameat(root_fd_, from.c_str(), root_fd_, to.c_str()) != 0) {
    const int error = errno;
    ThrowForErrno(error, error == ENOENT && (ParentMissing(from) || ParentMissing(to)));
  }
  Unregister(from);
}

void PosixFileSystem::MakeBackup(const std::string& path, const std::string& backup) {
  // Flags 0: a symbolic link gets a second name itself, not its target.
  // A backup is not registered for removal by a signal: it exists only
  // while interruptions are deferred, or after a failed undo, when the
  // next run's recovery needs it.
  if (ActivePosixCalls().linkat(root_fd_, path.c_str(), root_fd_, backup.c_str(), 0) == 0) {
    return;
  }
  const int error = errno;
  if (!LinksRefused(error)) Fail(error, path);
  CopyFile(path, backup);
}

void PosixFileSystem::CopyFile(const std::string& original, const std::string& copy) {
  std::unique_ptr<InputFile> source = OpenForReading(original);
  std::unique_ptr<OutputFile> target = CreateExclusive(copy, original);
  CreatedName created(root_fd_, copy);
  std::string block(kCopyBlockBytes, '\0');
  while (const std::size_t got = source->Read(block)) {
    target->Write(std::string_view(block.data(), got));
  }
  target->Close();
  source->Close();
  Unregister(copy);
  created.Keep();
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlinkat(root_fd_, path.c_str(), 0) != 0) Fail(errno, path);
  Unregister(path);
}

std::unique_ptr<ScratchFile> PosixFileSystem::CreateScratch() {
  const char* variable = std::getenv("TMPDIR");
  const std::string directory = variable != nullptr && *variable == '/' ? variable : "/tmp";
  UniqueFd fd(RetryInterrupted(
      [&] { return ::open(directory.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600); }));
  if (fd.Get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = directory + "/.keldo-scratch-XXXXXX";
    fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Get() >= 0) ::unlink(name.c_str());
  }
  if (fd.Get() < 0) {
    // The directory is not the unit's: the failure names it.
    const int error = errno;
    AtLocation(variable != nullptr && *variable == '/' ? directory + " (TMPDIR)" : directory,
               [&] { ThrowForErrno(error, error == ENOENT); });
  }
  return std::make_unique<PosixScratchFile>(std::move(fd));
}

void PosixFileSystem::ReserveSpace(const std::string& path, std::uint64_t size) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }));
  if (fd.Get() < 0) Fail(errno, path);
  if (size == 0) return;
  // FALLOC_FL_KEEP_SIZE: the blocks are allocated but the file keeps its
  // length and bytes, so a reservation that fails for the other unit
  // leaves this one as it was. A file system that cannot reserve
  // (EOPNOTSUPP, or EINVAL for this kind of file) leaves a full disk to
  // show itself while the bytes are copied.
  if (RetryInterrupted([&] {
        return ActivePosixCalls().fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0,
                                            static_cast<off_t>(size));
      }) != 0 &&
      errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS) {
    ThrowForErrno(errno);
  }
}

void PosixFileSystem::CopyOver(ScratchFile& scratch, const std::string& path) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }));
  if (fd.Get() < 0) Fail(errno, path);
  std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kCopyBlockBytes);
  std::uint64_t offset = 0;
  while (const std::size_t got = scratch.ReadAt(offset, {block.get(), kCopyBlockBytes})) {
    WriteAll(fd.Get(), std::string_view(block.get(), got));
    offset += got;
  }
  if (::ftruncate(fd.Get(), static_cast<off_t>(offset)) != 0) ThrowForErrno(errno);
  SyncData(fd.Get());
  if (::close(fd.Release()) != 0 && errno != EINTR) ThrowForErrno(errno);
}

void PosixFileSystem::SyncDirectory(const std::string& directory) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }));
  if (fd.Get() < 0) ThrowForErrno(errno, errno == ENOENT);
  if (RetryInterrupted([&] { return ::fsync(fd.Get()); }) != 0 && errno != EINVAL) {
    ThrowForErrno(errno);
  }
}

}  // namespace keldo
