// The wait for other runs when the units lie in two directories: the limit
// is for the whole wait, not for each directory.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "keldo/errors.hpp"
#include "keldo/io/make_file_system.hpp"
#include "keldo/run/unit_pair.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

namespace fs = std::filesystem;

// Holds the lock of a directory as another run would, until released.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The first directory is released after eight of the wait's calls (at
// least 0.7 s, for the wait sleeps a tenth of a second between them), the
// second never: of a one-second limit, the second wait has at most 0.3 s,
// so at most four calls, not ten.
TEST(LockWaitOverTwoDirectories, TheLimitIsForTheWholeWait) {
  testing::TempDir dir;
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  HeldLock a(dir / "a");
  HeldLock b(dir / "b");
  std::string first;
  int calls = 0;
  int calls_after_release = 0;
  LockWait wait;
  wait.limit_ms = 1000;
  wait.on_wait = [&](const std::string& directory, long) { first = directory; };
  wait.keep_waiting = [&] {
    if (++calls == 8) (first == "a/" ? a : b).Release();
    if (calls > 8) ++calls_after_release;
    return true;
  };
  const std::unique_ptr<FileSystem> files = MakeFileSystem(dir.Path());
  EXPECT_THROW(UnitPair(*files, "a/ixsat.pas", "b/elsat.pas", wait), ELockNotGranted);
  EXPECT_GE(calls, 8);
  EXPECT_LE(calls_after_release, 4);
}

}  // namespace
}  // namespace keldo
