// The POSIX layer's new files: a unit's temporary, created exclusively with
// the earlier unit's group and permission bits (never its set-id bits on a
// file of another owner), and the nameless scratch files of writing in
// place.
#include "keldo/io/posix_file_system.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "keldo/errors.hpp"
#include "keldo/io/buffered_file.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::CreatedName;
using posix_io::RetryInterrupted;
using posix_io::SyncData;
using posix_io::UniqueFd;
using posix_io::WriteAll;

namespace {

class PosixOutputFile final : public BufferedOutputFile<OutputFile> {
 public:
  // `set_id_mode`: the mode to give the file again once everything is
  // written, where it has set-id bits (an ordinary user's writes clear
  // them); 0 where it has none.
  PosixOutputFile(UniqueFd fd, std::string path, mode_t set_id_mode)
      : fd_(std::move(fd)), path_(std::move(path)), set_id_mode_(set_id_mode) {}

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
    if (set_id_mode_ != 0 && ActivePosixCalls().fchmod(fd.Get(), set_id_mode_) != 0 &&
        errno != ENOSYS && errno != EOPNOTSUPP) {
      ThrowForErrno(errno);
    }
    SyncData(fd.Get());
    // A write error the system reports only now (e.g. on a network file
    // system) arrives here as ENOSPC or EIO.
    if (::close(fd.Release()) != 0 && errno != EINTR) ThrowForErrno(errno);
  }

 private:
  void WriteBlock(std::string_view bytes) override { WriteAll(fd_.Get(), bytes); }

  UniqueFd fd_;
  std::string path_;
  mode_t set_id_mode_;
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

}  // namespace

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
    if (ErrorCodeForErrno(error) == io_error::kAccessDenied)
      throw ENewNameRefused(io_error::kAccessDenied);
    Fail(error, path);
  }
  CreatedName created(root_fd_, path);
  mode_t set_id_mode = 0;
  if (like_exists) {
    // The group first: changing it may clear the set-group-ID bit, which
    // the mode then puts back where the earlier file had it.
    bool same_group = like_status.st_gid == ::getegid();
    if (!same_group) {
      same_group = ::fchown(fd.Get(), static_cast<uid_t>(-1), like_status.st_gid) == 0;
      // A file system without owners (ENOSYS, EOPNOTSUPP, as some FUSE ones)
      // has no group to keep, as one that refuses it (EPERM).
      if (!same_group && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) {
        ThrowForErrno(errno);
      }
    }
    // The set-user-ID and set-group-ID bits make a program run as its owner
    // and group: never on a file of another owner or group than the
    // earlier one's.
    mode_t mode = like_status.st_mode & 07777;
    if (like_status.st_uid != ::geteuid()) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!same_group) mode &= ~static_cast<mode_t>(S_ISGID);
    // A file system without permission bits (ENOSYS, EOPNOTSUPP) has no
    // mode to keep; any other refusal fails the run as it is.
    if (ActivePosixCalls().fchmod(fd.Get(), mode) != 0 && errno != ENOSYS && errno != EOPNOTSUPP) {
      ThrowForErrno(errno);
    }
    if ((mode & (S_ISUID | S_ISGID)) != 0) set_id_mode = mode;
  }
  auto file = std::make_unique<PosixOutputFile>(std::move(fd), path, set_id_mode);
  created.Keep();
  return file;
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

}  // namespace keldo
