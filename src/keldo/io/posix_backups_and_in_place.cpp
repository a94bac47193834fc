// The POSIX layer's second names and copies: a backup by hard link or, where
// links are refused, by a complete copy; and writing a unit in place
// (reserving its space without changing it, then copying over it).
#include "keldo/io/posix_file_system.hpp"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "keldo/errors.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::CreatedName;
using posix_io::kCopyBlockBytes;
using posix_io::OpenJudged;
using posix_io::RetryInterrupted;
using posix_io::SyncData;
using posix_io::UniqueFd;
using posix_io::WriteAll;

namespace {

// Whether a failed link means only that this file system (or this file)
// takes no hard links, so a copy must serve instead.
bool LinksRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == ENOSYS ||
         error == EMLINK;
}

}  // namespace

void PosixFileSystem::MakeBackup(const std::string& path, const std::string& backup,
                                 const NameStatus& judged) {
  // The backup is a second name of the file opened and checked here, never
  // of whatever the name holds a moment later: linked through the
  // descriptor (/proc/self/fd), so another user who swaps the name in
  // between gets no name of theirs made in this directory. A backup is not
  // registered for removal by a signal: it exists only while interruptions
  // are deferred, or after a failed undo, when the next run's recovery
  // needs it.
  UniqueFd source = OpenJudged(root_fd_, path, O_PATH, judged);
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(source.Get());
  if (ActivePosixCalls().linkat(AT_FDCWD, by_descriptor.c_str(), root_fd_, backup.c_str(),
                                AT_SYMLINK_FOLLOW) == 0) {
    return;
  }
  const int error = errno;
  // ENOENT: no /proc to link through; the copy serves then too.
  if (!LinksRefused(error) && error != ENOENT) Fail(error, path);
  CopyFile(path, backup, judged);
}

void PosixFileSystem::CopyFile(const std::string& original, const std::string& copy,
                               const NameStatus& judged) {
  UniqueFd source = OpenJudged(root_fd_, original, O_RDONLY, judged);
  struct stat status {};
  if (::fstat(source.Get(), &status) != 0) ThrowForErrno(errno);
  // Created for this user alone; the copy gets the original's bits (never
  // its set-id bits) only once it has the original's group, so it is never
  // readable by more users than the original.
  UniqueFd target(RetryInterrupted([&] {
    return ::openat(root_fd_, copy.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  }));
  if (target.Get() < 0) Fail(errno, copy);
  CreatedName created(root_fd_, copy);
  std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kCopyBlockBytes);
  for (;;) {
    const ssize_t got = RetryInterrupted(
        [&] { return ActivePosixCalls().read(source.Get(), block.get(), kCopyBlockBytes); });
    if (got < 0) ThrowForErrno(errno);
    if (got == 0) break;
    WriteAll(target.Get(), std::string_view(block.get(), static_cast<std::size_t>(got)));
  }
  mode_t mode = status.st_mode & 0777;
  if (status.st_gid != ::getegid() &&
      ::fchown(target.Get(), static_cast<uid_t>(-1), status.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_IRWXG);
  }
  if (ActivePosixCalls().fchmod(target.Get(), mode) != 0 && errno != ENOSYS &&
      errno != EOPNOTSUPP) {
    ThrowForErrno(errno);
  }
  SyncData(target.Get());
  if (::close(target.Release()) != 0 && errno != EINTR) ThrowForErrno(errno);
  created.Keep();
}

void PosixFileSystem::ReserveSpace(const std::string& path, std::uint64_t size,
                                   const NameStatus& judged) {
  const UniqueFd fd = OpenJudged(root_fd_, path, O_WRONLY, judged);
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

void PosixFileSystem::CopyOver(ScratchFile& scratch, const std::string& path,
                               const NameStatus& judged) {
  UniqueFd fd = OpenJudged(root_fd_, path, O_WRONLY, judged);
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

}  // namespace keldo
