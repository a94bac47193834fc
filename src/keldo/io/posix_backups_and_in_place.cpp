// The POSIX layer's second names and copies: a backup by hard link or, where
// links are refused, by a complete copy; and writing a unit in place
// (reserving its space without changing it, then copying over it).
#include "keldo/io/posix_file_system.hpp"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "keldo/errors.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::CreatedName;
using posix_io::kCopyBlockBytes;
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

}  // namespace keldo
