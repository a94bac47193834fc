#include "keldo/io/posix_file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/error_codes.hpp"

namespace keldo {

namespace {

constexpr std::size_t kInputBufferBytes = std::size_t{64} * 1024;
constexpr std::size_t kOutputBufferBytes = std::size_t{64} * 1024;
constexpr int kUniqueNameAttempts = 32;

// Calls `call` until it is not interrupted by a signal.
template <typename Call>
auto RetryInterrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

std::pair<std::string, std::string> SplitDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A name in the directory of `near` that no one else will pick: hidden,
// with 64 random bits, e.g. "lowprec/.ixsat.pas.1f0c...e2.tmp".
std::string UniqueNameNear(const std::string& near, std::string_view suffix) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  auto [directory, base] = SplitDirectory(near);
  char bits[17];
  static_cast<void>(std::snprintf(bits, sizeof bits, "%016llx",
                                  static_cast<unsigned long long>(generator())));
  std::string name = std::move(directory);
  name += '.';
  name += base;
  name += '.';
  name += bits;
  name += suffix;
  return name;
}

// Reads through a buffer of its own, so a caller reading record by record
// makes one system call per block, not per record. The position is the
// caller's: the bytes handed out so far.
class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t Read(std::span<char> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      if (next_ == filled_ && !Refill()) break;
      const std::size_t n = std::min(buffer.size() - done, filled_ - next_);
      std::copy_n(block_.data() + next_, n, buffer.data() + done);
      next_ += n;
      done += n;
    }
    position_ += done;
    return done;
  }

  std::uint64_t Size() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) ThrowForErrno(errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  std::uint64_t Position() override { return position_; }

  void Close() override {
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    // On Linux the descriptor is gone even when close() reports EINTR.
    if (::close(fd) != 0 && errno != EINTR) ThrowForErrno(errno);
  }

 private:
  // Reads the next block; false at the end of the file.
  bool Refill() {
    if (block_.empty()) block_.resize(kInputBufferBytes);
    const ssize_t got =
        RetryInterrupted([&] { return ::read(fd_, block_.data(), block_.size()); });
    if (got < 0) ThrowForErrno(errno);
    next_ = 0;
    filled_ = static_cast<std::size_t>(got);
    return got > 0;
  }

  int fd_;
  std::vector<char> block_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t position_ = 0;
};

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    buffer_.reserve(kOutputBufferBytes);
  }
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  const std::string& Path() const override { return path_; }

  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kOutputBufferBytes) Flush();
    if (bytes.size() >= kOutputBufferBytes) {
      WriteAll(bytes);
    } else {
      buffer_.append(bytes);
    }
  }

  // The buffer is emptied even when the write fails, so that nothing is
  // ever written twice.
  void Flush() override {
    try {
      WriteAll(buffer_);
    } catch (...) {
      buffer_.clear();
      throw;
    }
    buffer_.clear();
  }

  void Close() override {
    if (fd_ < 0) return;
    try {
      Flush();
    } catch (...) {
      ::close(std::exchange(fd_, -1));
      throw;
    }
    const int fd = std::exchange(fd_, -1);
    // A write error the system reports only now (e.g. on a network file
    // system) arrives here as ENOSPC or EIO.
    if (::close(fd) != 0 && errno != EINTR) ThrowForErrno(errno);
  }

 private:
  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = RetryInterrupted(
          [&] { return ::write(fd_, bytes.data(), bytes.size()); });
      if (put < 0) ThrowForErrno(errno);
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  int fd_;
  std::string path_;
  std::string buffer_;
};

}  // namespace

PosixFileSystem::PosixFileSystem(const std::filesystem::path& root)
    : root_fd_(RetryInterrupted(
          [&] { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })) {
  if (root_fd_ < 0) ThrowForErrno(errno, /*parent_missing=*/true);
}

PosixFileSystem::~PosixFileSystem() { ::close(root_fd_); }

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

std::unique_ptr<InputFile> PosixFileSystem::OpenForReading(const std::string& path) {
  // O_NONBLOCK only so that a FIFO in place of a file cannot hang the open;
  // it is cleared again below.
  const int fd = RetryInterrupted([&] {
    return ::openat(root_fd_, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  });
  if (fd < 0) Fail(errno, path);
  auto file = std::make_unique<PosixInputFile>(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) ThrowForErrno(errno);
  // A directory is no file to read; the original system refused to open one.
  if (S_ISDIR(status.st_mode)) throw EInOutError(io_error::kAccessDenied);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowForErrno(errno);
  return file;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateTemporary(const std::string& replaces) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string name = UniqueNameNear(replaces, ".tmp");
    const int fd = RetryInterrupted([&] {
      return ::openat(root_fd_, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd >= 0) return std::make_unique<PosixOutputFile>(fd, std::move(name));
    if (errno != EEXIST) Fail(errno, replaces);
  }
  ThrowForErrno(EEXIST);
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::renameat(root_fd_, from.c_str(), root_fd_, to.c_str()) != 0) {
    const int error = errno;
    ThrowForErrno(error, error == ENOENT && (ParentMissing(from) || ParentMissing(to)));
  }
}

std::string PosixFileSystem::LinkToNewName(const std::string& path) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string name = UniqueNameNear(path, ".bak");
    // Flags 0: a symbolic link gets a second name itself, not its target.
    if (::linkat(root_fd_, path.c_str(), root_fd_, name.c_str(), 0) == 0) return name;
    if (errno != EEXIST) Fail(errno, path);
  }
  ThrowForErrno(EEXIST);
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlinkat(root_fd_, path.c_str(), 0) != 0) Fail(errno, path);
}

void PosixFileSystem::CheckReplaceable(const std::string& path) {
  struct stat status {};
  if (::fstatat(root_fd_, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT && !ParentMissing(path)) return;
    Fail(errno, path);
  }
  // A clear owner-write bit is the read-only mark, which binds root too.
  if (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0)) {
    throw EInOutError(io_error::kAccessDenied);
  }
}

}  // namespace keldo
