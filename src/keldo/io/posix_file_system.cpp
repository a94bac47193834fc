// PosixFileSystem (posix_file_system.hpp), by concern:
//
//   posix_file_system.cpp          this file: the root descriptor, the
//                                  system-call seam, failures, cleanup
//                                  registrations, listing, renaming,
//                                  removing, writing a directory through
//   posix_calls.hpp                PosixCalls: the system calls the layer
//                                  makes through the seam, which tests
//                                  replace to make them fail
//   posix_descriptors.hpp          what the files share: descriptors,
//                                  retries, paths, writing through
//   posix_input_file.cpp           OpenForReading and the input files
//   posix_output_files.cpp         CreateExclusive (ownership and mode),
//                                  CreateScratch and the files they make
//   posix_link_rules.cpp           ResolveUnit, CheckReplaceable, StatName
//   posix_directory_lock.cpp       LockDirectory and its bounded wait
//   posix_backups_and_in_place.cpp MakeBackup (by link or copy),
//                                  ReserveSpace, CopyOver
#include "keldo/io/posix_file_system.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::DirectoryPath;
using posix_io::RetryInterrupted;
using posix_io::SplitDirectory;
using posix_io::UniqueFd;

PosixCalls::PosixCalls()
    : read(::read), write(::write), linkat(::linkat), fallocate(::fallocate), fchmod(::fchmod) {}

PosixCalls& ActivePosixCalls() noexcept {
  static PosixCalls calls;
  return calls;
}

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
  return ::fstatat(root_fd_, directory.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode);
}

void PosixFileSystem::Register(const std::string& path) noexcept {
  static_cast<void>(RegisterForCleanup(root_fd_, path.c_str()));
}

void PosixFileSystem::Unregister(const std::string& path) noexcept {
  UnregisterCleanup(FindCleanup(root_fd_, path.c_str()));
}

std::vector<std::string> PosixFileSystem::ListDirectory(const std::string& directory) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::renameat(root_fd_, from.c_str(), root_fd_, to.c_str()) != 0) {
    const int error = errno;
    ThrowForErrno(error, error == ENOENT && (ParentMissing(from) || ParentMissing(to)));
  }
  Unregister(from);
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlinkat(root_fd_, path.c_str(), 0) != 0) Fail(errno, path);
  Unregister(path);
}

void PosixFileSystem::SyncDirectory(const std::string& directory) {
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, DirectoryPath(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }));
  if (fd.Get() < 0) ThrowForErrno(errno, errno == ENOENT);
  if (RetryInterrupted([&] { return ::fsync(fd.Get()); }) != 0 && errno != EINVAL) {
    ThrowForErrno(errno);
  }
}

}  // namespace keldo
