// The POSIX layer's input files: opening a coefficient file for reading
// only, and reading it through the file system's one shared block.
#include "keldo/io/posix_file_system.hpp"

#include <sys/stat.h>

#include <memory>

#include "keldo/errors.hpp"
#include "keldo/io/buffered_file.hpp"

#include "keldo/io/posix_descriptors.hpp"

namespace keldo {

using posix_io::RetryInterrupted;
using posix_io::UniqueFd;

namespace {

// Reads through the file system's one 64 KiB block (buffered_file.hpp).
class PosixInputFile final : public BufferedInputFile {
 public:
  PosixInputFile(UniqueFd fd, std::unique_ptr<char[]>& shared_block, std::uint64_t size)
      : BufferedInputFile(shared_block), fd_(std::move(fd)), size_when_opened_(size) {}

  std::uint64_t SizeWhenOpened() const override { return size_when_opened_; }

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
  std::uint64_t size_when_opened_;
};

}  // namespace

std::unique_ptr<InputFile> PosixFileSystem::OpenForReading(const std::string& path) {
  return OpenInput(path, 0);
}

std::unique_ptr<InputFile> PosixFileSystem::OpenUnitForReading(const std::string& path) {
  // The name ResolveUnit judged is opened as it is: a link put there since
  // (ELOOP) is not followed.
  return OpenInput(ResolveUnit(path), O_NOFOLLOW);
}

std::unique_ptr<InputFile> PosixFileSystem::OpenInput(const std::string& path, int extra_flags) {
  // O_NONBLOCK: a FIFO in place of a file must not hang the open.
  UniqueFd fd(RetryInterrupted([&] {
    return ::openat(root_fd_, path.c_str(),
                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extra_flags);
  }));
  if (fd.Get() < 0) {
    const int error = errno;
    if (error == ELOOP && (extra_flags & O_NOFOLLOW) != 0) {
      throw EInOutError(io_error::kAccessDenied);
    }
    // A socket, or a terminal of no session (/dev/tty without one), does
    // not open at all (ENXIO): it is no file to read either.
    struct stat status {};
    if (error == ENXIO && ::fstatat(root_fd_, path.c_str(), &status, 0) == 0 &&
        !S_ISREG(status.st_mode)) {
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
  // O_NONBLOCK stays: it has no effect on a regular file's reads (open(2)),
  // so clearing it would cost two calls for nothing. The size just learnt
  // serves the end test until the reader reaches it.
  return std::make_unique<PosixInputFile>(std::move(fd), shared_block_,
                                          static_cast<std::uint64_t>(status.st_size));
}

}  // namespace keldo
