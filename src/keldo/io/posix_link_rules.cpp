// The POSIX layer's rules for what a unit's name is: following a unit's
// symbolic links (only this user's or root's where another user may
// change the directory), refusing nodes, whether a
// unit may be replaced (the read-only mark, write access, the sticky rule),
// and what a name is without following it.
#include "keldo/io/posix_file_system.hpp"

#include <sys/stat.h>

#include <climits>

#include "keldo/errors.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::DirectoryPath;
using posix_io::SplitDirectory;

namespace {

// The kernel's own limit on links followed in one lookup (MAXSYMLINKS).
constexpr int kMaxLinksFollowed = 40;

}  // namespace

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
    // In a directory another user may change (LinksDistrusted), a link is
    // followed only where this user or root made it: another user's link
    // could name any file of this user's.
    if (posix_io::LinksDistrusted(directory_status) && status.st_uid != ::geteuid() &&
        status.st_uid != 0) {
      throw EInOutError(io_error::kAccessDenied);
    }

    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t length = ::readlinkat(root_fd_, current.c_str(), target.data(), target.size());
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
  name = posix_io::NameStatusOf(status);
  return name;
}

}  // namespace keldo
