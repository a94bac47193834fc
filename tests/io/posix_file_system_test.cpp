/*
 * Exercises the file layer on real files, links, FIFOs and locks, and compares the error numbers
 * its failures carry. The fixture gives a test its own temporary directory and a PosixFileSystem
 * rooted there: a relative name passed to files_ and the path dir_ / name reach the same file, one
 * through the layer and the other past it, so one side can check the other. Some tests swap
 * entries of ActivePosixCalls(), which the layer shares, and need a SystemCallsOverride alive
 * meanwhile to put the defaults back. Cases that need another owner or group run under root and
 * are skipped otherwise.
 */
#include "keldo/io/posix_file_system.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/error_codes.hpp"
#include "keldo/io/posix_calls.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/failure_code.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

using testing::FailureCode;
using testing::ReadBytes;
using testing::WriteBytes;

// One errno and what must come of it. parent_missing matters for ENOENT, where it separates a
// missing file (2) from a missing directory on the way to it (3).
struct ErrnoCase {
  int errno_value;
  bool parent_missing;
  int code;
  std::string message;
};

// Listed errors fold into a few codes, and an unlisted one keeps its own number, as ELOOP does,
// even with parent_missing set, as the EEXIST row shows. The exception is an unlisted number that
// would be read as one of the program's own codes: ENETUNREACH is 101 on Linux and would be shown
// as a full disk, so it becomes 1117.
TEST(ErrorCodeForErrno, MapsSystemErrorsToTheCodesUsersKnow) {
  const std::vector<ErrnoCase> cases = {
      {ENOENT, false, 2, "File not found"},
      {ENOENT, true, 3, "Invalid filename"},
      {ENOTDIR, false, 3, "Invalid filename"},
      {EMFILE, false, 4, "Too many open files"},
      {ENFILE, false, 4, "Too many open files"},
      {EACCES, false, 5, "File access denied"},
      {EPERM, false, 5, "File access denied"},
      {EROFS, false, 5, "File access denied"},
      {EISDIR, false, 5, "File access denied"},
      {ETXTBSY, false, 32, "I/O error 32"},
      {EBUSY, false, 32, "I/O error 32"},
      {ENOSPC, false, 112, "I/O error 112"},
      {EDQUOT, false, 112, "I/O error 112"},
      {EFBIG, false, 112, "I/O error 112"},
      {EIO, false, 1117, "I/O error 1117"},
      {ELOOP, false, ELOOP, "I/O error " + std::to_string(ELOOP)},
      {EEXIST, true, EEXIST, "I/O error " + std::to_string(EEXIST)},
      // Unlisted errors whose numbers have a message of their own.
      {ENETDOWN, false, 1117, "I/O error 1117"},     // 100, "Read beyond end of file"
      {ENETUNREACH, false, 1117, "I/O error 1117"},  // 101, "Disk full"
      {EISCONN, false, 1117, "I/O error 1117"},      // 106, "Invalid numeric input"
      {ESRCH, false, 1117, "I/O error 1117"},        // 3, "Invalid filename"
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(ErrorCodeForErrno(c.errno_value, c.parent_missing), c.code) << c.errno_value;
    // The text is looked up from the expected code, not from the result above, so a wrong mapping
    // and a wrong message fail separately.
    EXPECT_EQ(EInOutError::MessageFor(c.code), c.message);
  }
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // Must stay declared before files_, whose initializer uses its path. Members are destroyed in
  // reverse order, so the file system also goes before its directory.
  testing::TempDir dir_;
  PosixFileSystem files_{dir_.Path()};
};

TEST_F(PosixFileSystemTest, ReadsAnExistingFileByBlocks) {
  WriteBytes(dir_ / "in/data", std::string(1000, 'x') + "end");
  ASSERT_EQ(::chmod((dir_ / "in/data").c_str(), 0444), 0);  // read-only opens
  auto input = files_.OpenForReading("in/data");
  // Does not divide the 1003 bytes of the file, so the reads return 600, then 403, then 0.
  std::vector<char> block(600);
  EXPECT_EQ(input->Size(), 1003u);
  EXPECT_EQ(input->Read(block), 600u);
  EXPECT_EQ(input->Position(), 600u);
  EXPECT_EQ(input->Read(block), 403u);  // short only at the end
  // The second read began at file offset 600, so index 400 of the block is offset 1000, where
  // "end" starts.
  EXPECT_EQ(std::string(block.data() + 400, 3), "end");
  EXPECT_EQ(input->Read(block), 0u);
  EXPECT_EQ(input->Position(), input->Size());
  input->Close();
  // A second Close must do nothing rather than fail.
  input->Close();
}

// The codes tell a missing file (2) from a path whose directory is missing or is a plain file (3).
// A directory is denied (5), and things that are neither file nor directory give 1.
TEST_F(PosixFileSystemTest, OpenFailuresTellWhatIsMissing) {
  WriteBytes(dir_ / "plain", "x");
  std::filesystem::create_directory(dir_ / "folder");
  struct OpenCase {
    std::string path;
    int code;
  };
  // A FIFO with a writer connected: the open neither blocks nor reads.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // The reading end has to be opened first: a non-blocking open for writing fails with ENXIO while
  // a FIFO has no reader.
  const int reader = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open((dir_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "data", 4), 4);
  for (const OpenCase& c : {OpenCase{"absent", 2}, OpenCase{"folder/absent", 2},
                            OpenCase{"nodir/absent", 3}, OpenCase{"plain/absent", 3},
                            OpenCase{"folder", 5}, OpenCase{"fifo", 1}, OpenCase{"/dev/null", 1}}) {
    EXPECT_EQ(FailureCode([&] { files_.OpenForReading(c.path); }), c.code) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));  // opening never creates
  // Larger than the 4 bytes written, so a count of exactly 4 shows that the refused open took
  // nothing out of the FIFO.
  char left[8];
  EXPECT_EQ(::read(reader, left, sizeof left), 4);  // nothing was read on
  ::close(writer);
  ::close(reader);
}

TEST_F(PosixFileSystemTest, TooManyOpenFilesIsCode4) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtime needs descriptors of its own (it probes memory
  // through a pipe) and reports false errors once none are left.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  WriteBytes(dir_ / "f", "x");
  // The limit holds for the whole process, so the old value is kept and put back before the result
  // is checked.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // A few descriptors above those open now, so that nothing else runs short.
  const auto in_use = static_cast<rlim_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
  rlimit low = saved;
  // The soft limit bounds descriptor numbers. With 10 in use the count is 11, as listing the
  // directory takes one itself, and the limit becomes 19: room for about 9 more, so the 16 opens
  // below must run out. The hard limit stays, or an ordinary user could not raise the soft one
  // again.
  low.rlim_cur = in_use + 8;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Keeps the opened files alive; if they were destroyed at the end of each round, their
  // descriptors would be reused and the limit never met.
  std::vector<std::unique_ptr<InputFile>> open;
  const int code = FailureCode([&] {
    for (int i = 0; i < 16; ++i) open.push_back(files_.OpenForReading("f"));
  });
  // Gives the descriptors back before anything else needs one.
  open.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(code, 4);
}

// An absent file may be written as long as its directory exists, so it expects 0, no failure. A
// device is refused with 5 here, whereas opening it for reading gives 1.
TEST_F(PosixFileSystemTest, ReplaceableUnlessReadOnlyOrADirectory) {
  WriteBytes(dir_ / "writable", "x");
  WriteBytes(dir_ / "read-only", "x");
  ASSERT_EQ(::chmod((dir_ / "read-only").c_str(), 0444), 0);
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_symlink("read-only", dir_ / "link");
  struct CheckCase {
    std::string path;
    int code;
  };
  for (const CheckCase& c :
       {CheckCase{"writable", 0}, CheckCase{"absent", 0}, CheckCase{"read-only", 5},
        CheckCase{"folder", 5}, CheckCase{"nodir/absent", 3}, CheckCase{"/dev/null", 5}}) {
    EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable(c.path); }), c.code) << c.path;
  }
}

// A reservation allocates without growing the file: a failure of the
// next one then leaves this file byte for byte as it was.
TEST_F(PosixFileSystemTest, ReservingSpaceKeepsTheSizeAndTheBytes) {
  WriteBytes(dir_ / "unit", "earlier text");
  // Reserves 1 MiB for a file of 12 bytes. A reservation that extended the file would show as zero
  // bytes after the text.
  files_.ReserveSpace("unit", 1 << 20, files_.StatName("unit"));
  EXPECT_EQ(ReadBytes(dir_ / "unit"), "earlier text");
}

// What recovery asks of a name before it touches it; never following a
// link at the end.
TEST_F(PosixFileSystemTest, StatNameTellsWhatANameIs) {
  WriteBytes(dir_ / "file", "x");
  ASSERT_EQ(::link((dir_ / "file").c_str(), (dir_ / "second").c_str()), 0);
  WriteBytes(dir_ / "single", "x");
  std::filesystem::create_symlink("single", dir_ / "link");
  std::filesystem::create_directory(dir_ / "folder");
  struct NameCase {
    std::string path;
    bool exists;
    bool regular;
    std::uint64_t links;
  };
  // "file" has 2 links because of "second". An empty directory also counts 2, its entry in the
  // parent and its own ".". The symbolic link is reported as itself, hence not regular although it
  // points to a regular file.
  for (const NameCase& c : {NameCase{"file", true, true, 2}, NameCase{"single", true, true, 1},
                            NameCase{"link", true, false, 1}, NameCase{"folder", true, false, 2},
                            NameCase{"absent", false, false, 0}}) {
    const NameStatus name = files_.StatName(c.path);
    EXPECT_EQ(name.exists, c.exists) << c.path;
    EXPECT_EQ(name.regular, c.regular) << c.path;
    EXPECT_EQ(name.links, c.links) << c.path;
    EXPECT_EQ(name.owned, c.exists) << c.path;
  }
  // Two hard links are one file and share an inode, while "single" has the same content but is a
  // file of its own.
  EXPECT_EQ(files_.StatName("file").inode, files_.StatName("second").inode);
  EXPECT_NE(files_.StatName("file").inode, files_.StatName("single").inode);
  // The empty name stands for the root directory of the file system object.
  EXPECT_EQ(files_.StatName("").inode, files_.StatName("folder/..").inode);
}

// A directory lock held elsewhere: with no wait the lock fails at once,
// naming the holder; a caller that gives up ends the wait.
TEST_F(PosixFileSystemTest, ADirectoryLockWaitIsBoundedAndCanBeGivenUp) {
  // A second object in the same process contends for the lock like another process would, so the
  // holder named in the messages is this process itself.
  PosixFileSystem other(dir_.Path());
  auto held = files_.LockDirectory("", {});
  const auto message = [&](const LockWait& wait) {
    try {
      other.LockDirectory("", wait);
    } catch (const ELockNotGranted& failure) {
      return failure.Message();
    }
    return std::string("granted");
  };
  const std::string process = " (process " + std::to_string(::getpid()) + ")";
  // A limit of 0 with both callbacks empty: the attempt must end without waiting, with the
  // holder's process number in the message.
  EXPECT_EQ(message(LockWait{{}, {}, 0}), "Another conversion" + process + " holds the lock");
  int asked = 0;
  long holder = 0;
  // The second callback answers true, true, then false, so the wait ends at the third question,
  // far below the limit of 60000. The first callback receives the holder's process number.
  const LockWait give_up{[&](const std::string&, long pid) { holder = pid; },
                         [&] { return ++asked < 3; }, 60000};
  EXPECT_EQ(message(give_up), kLockWaitGivenUp);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(holder, ::getpid());
}

TEST_F(PosixFileSystemTest, ExclusiveFilesWriteWholeAndInOrder) {
  std::filesystem::create_directory(dir_ / "sub");
  // The first name is the file to create, the second the file it is meant to replace. Two
  // temporary files for one unit can exist side by side.
  auto first = files_.CreateExclusive("sub/.unit.1", "sub/unit.pas");
  auto second = files_.CreateExclusive("sub/.unit.2", "sub/unit.pas");
  EXPECT_EQ(first->Path(), "sub/.unit.1");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / first->Path()));

  // Small writes and one larger than the buffer arrive whole and in order.
  std::string expected;
  // The lines come to 53890 bytes in all, in pieces of 8 to 11 bytes. The large write that follows
  // must not overtake what is still buffered.
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    first->Write(line);
    expected += line;
  }
  const std::string big(200000, 'b');
  first->Write(big);
  expected += big;
  first->Write("tail");
  expected += "tail";
  first->Close();
  // Closing again must neither fail nor write the buffer twice, which the comparison of the
  // contents below would show.
  first->Close();
  EXPECT_EQ(ReadBytes(dir_ / first->Path()), expected);

  // Destroyed before Close: released, its buffer dropped.
  second->Write("never flushed");
  second.reset();
  EXPECT_EQ(ReadBytes(dir_ / "sub/.unit.2"), "");

  // An existing name is refused, not truncated, and EEXIST reaches the caller under its own
  // number.
  EXPECT_EQ(FailureCode([&] { files_.CreateExclusive("sub/.unit.1", "x"); }), EEXIST);
  EXPECT_EQ(FailureCode([&] { files_.CreateExclusive("nodir/.unit", "nodir/unit"); }), 3);
  // Never through a symbolic link, even a dangling one.
  std::filesystem::create_symlink("elsewhere", dir_ / "trap");
  EXPECT_EQ(FailureCode([&] { files_.CreateExclusive("trap", "unit"); }), EEXIST);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
}

// The new file must get the exact bits whatever the umask: with a umask of 022, a mode of 0664
// given at creation alone would end as 0644.
TEST_F(PosixFileSystemTest, ExclusiveFilesTakeThePermissionBitsOfTheFileTheyReplace) {
  WriteBytes(dir_ / "unit", "x");
  const uid_t self = ::geteuid();
  const gid_t own = ::getegid();
  constexpr unsigned kOther = 65534;  // nobody, nogroup: needs root to arrange
  struct ModeCase {
    mode_t earlier;
    mode_t expected;
    uid_t owner;  // of the earlier file
    gid_t group;  // of the earlier file, and so of the new one
  };
  const ModeCase cases[] = {
      {0640, 0640, self, own},
      {0600, 0600, self, own},
      {0664, 0664, self, own},
      {0604, 0604, self, own},
      {0640, 0640, self, kOther},
      {07754, 07754, self, kOther},
      // The set-id bits of another owner's file never reach this one's.
      {06754, 0754, kOther, kOther},
  };
  int row = 0;
  for (const ModeCase& c : cases) {
    ++row;
    // An ordinary user cannot give files away, so the last three rows run as root only.
    if ((c.owner != self || c.group != own) && self != 0) continue;  // another owner or group
    // The owner has to be set before the mode, because chown clears the set-id bits that the 07754
    // and 06754 rows need.
    ASSERT_EQ(::chown((dir_ / "unit").c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod((dir_ / "unit").c_str(), c.earlier), 0);
    // A name per row, since exclusive creation would refuse the one left by the row before.
    const std::string name = ".unit." + std::to_string(row);
    files_.CreateExclusive(name, "unit")->Close();
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected) << "row " << row;
    EXPECT_EQ(status.st_gid, c.group) << "row " << row;
  }
}

TEST_F(PosixFileSystemTest, RenamesBacksUpAndRemoves) {
  WriteBytes(dir_ / "old", "old");
  WriteBytes(dir_ / "new", "new");
  files_.MakeBackup("old", ".old.bak", files_.StatName("old"));
  EXPECT_EQ(ReadBytes(dir_ / ".old.bak"), "old");
  EXPECT_TRUE(std::filesystem::equivalent(dir_ / "old", dir_ / ".old.bak"));  // a hard link
  // Renaming moves the name "old" to the new file. The backup is another link to the earlier one,
  // so its bytes survive.
  files_.Rename("new", "old");
  EXPECT_EQ(ReadBytes(dir_ / "old"), "new");
  EXPECT_EQ(ReadBytes(dir_ / ".old.bak"), "old");
  files_.Remove(".old.bak");
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".old.bak"));
  EXPECT_EQ(
      FailureCode([&] { files_.MakeBackup("absent", ".absent.bak", files_.StatName("absent")); }),
      2);
  EXPECT_EQ(FailureCode([&] { files_.Remove("absent"); }), 2);
  EXPECT_EQ(FailureCode([&] { files_.Rename("absent", "old"); }), 2);
  // Neither "new" nor the backup is left behind, and the failed calls created nothing.
  EXPECT_EQ(files_.ListDirectory(""), (std::vector<std::string>{"old"}));
}

// Replaces system calls of the layer for one test, and puts them back.
class SystemCallsOverride {
 public:
  SystemCallsOverride() = default;
  // Runs also when a failed ASSERT leaves the test early, so replaced calls do not leak into the
  // next test.
  ~SystemCallsOverride() { ActivePosixCalls() = PosixCalls{}; }
  SystemCallsOverride(const SystemCallsOverride&) = delete;
  SystemCallsOverride& operator=(const SystemCallsOverride&) = delete;
};

// The errno the replaced linkat reports. It lives outside the test because the lambda there
// captures nothing.
int g_link_errno = 0;

TEST_F(PosixFileSystemTest, WhereHardLinksAreRefusedTheBackupIsACopy) {
  const SystemCallsOverride restore;
  ActivePosixCalls().linkat = [](int, const char*, int, const char*, int) {
    errno = g_link_errno;
    return -1;
  };
  const std::string content = std::string(150000, 'u') + "end";
  WriteBytes(dir_ / "unit", content);
  ASSERT_EQ(::chmod((dir_ / "unit").c_str(), 0640), 0);
  // Errors that mean a hard link is not possible here, as opposed to a broken disk. In each case
  // the backup must be a separate file with the same bytes and mode.
  for (const int refusal : {EPERM, EOPNOTSUPP, EXDEV, ENOSYS, EMLINK}) {
    g_link_errno = refusal;
    files_.MakeBackup("unit", ".unit.bak", files_.StatName("unit"));
    EXPECT_EQ(ReadBytes(dir_ / ".unit.bak"), content) << refusal;
    EXPECT_FALSE(std::filesystem::equivalent(dir_ / "unit", dir_ / ".unit.bak"));
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / ".unit.bak").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640U);
    // Frees the backup's name for the next round.
    files_.Remove(".unit.bak");
  }
  g_link_errno = EIO;  // a real failure is reported, not copied around
  EXPECT_EQ(FailureCode([&] { files_.MakeBackup("unit", ".unit.bak", files_.StatName("unit")); }),
            1117);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".unit.bak"));
}

// Every other read or write is interrupted; the rest move one byte at most.
ssize_t StingyRead(int fd, void* buffer, std::size_t count) {
  // Counts across calls: the first goes through, the second is interrupted, and so on in turn.
  static int call = 0;
  if (++call % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  // Returns up to 7 bytes: a request for 20 gets 1 + 20 % 7 = 7, and one for 3 gets 3. A caller
  // that takes a short read for the end of the file would lose the rest.
  return ::read(fd, buffer, std::min(count, 1 + count % 7));
}
ssize_t StingyWrite(int fd, const void* buffer, std::size_t count) {
  static int call = 0;
  if (++call % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  // Writes up to 5 bytes: of 100 requested 1 goes out, and a retry with the remaining 99 moves 5.
  // The caller has to continue after what was taken, without skipping or repeating bytes.
  return ::write(fd, buffer, std::min(count, 1 + count % 5));
}

TEST_F(PosixFileSystemTest, InterruptedAndShortTransfersLoseNothing) {
  const SystemCallsOverride restore;
  ActivePosixCalls().read = StingyRead;
  ActivePosixCalls().write = StingyWrite;
  std::string content;
  for (int i = 0; i < 3000; ++i) content += std::to_string(i * 7919) + ",";
  auto output = files_.CreateExclusive("out", "out");
  output->Write(content.substr(0, 100));
  output->Write(content.substr(100));
  output->Close();
  // Writing is back to normal from here, while reads through the layer stay short and interrupted.
  ActivePosixCalls().write = PosixCalls{}.write;
  EXPECT_EQ(ReadBytes(dir_ / "out"), content);

  auto input = files_.OpenForReading("out");
  std::string read_back(content.size() + 10, '\0');
  std::size_t got = 0;
  while (const std::size_t n = input->Read(std::span<char>(read_back).subspan(got, 370))) {
    got += n;
  }
  read_back.resize(got);
  EXPECT_EQ(read_back, content);
}

TEST_F(PosixFileSystemTest, UnitsResolveThroughTheirLinks) {
  std::filesystem::create_directories(dir_ / "src");
  WriteBytes(dir_ / "src/real.pas", "x");
  std::filesystem::create_symlink("src/real.pas", dir_ / "direct");
  std::filesystem::create_symlink("direct", dir_ / "chain");
  // The target does not exist and still resolves, since a unit may be about to be created there.
  std::filesystem::create_symlink("../src/new.pas", dir_ / "src/../dangling");
  // A relative target counts from the directory of the link, so "real.pas" becomes "src/real.pas".
  std::filesystem::create_symlink("real.pas", dir_ / "src/inner");
  std::filesystem::create_symlink(dir_ / "src/real.pas", dir_ / "absolute");
  std::filesystem::create_symlink("loop", dir_ / "loop");
  struct ResolveCase {
    std::string unit;
    std::string target;
  };
  for (const ResolveCase& c :
       {ResolveCase{"plain.pas", "plain.pas"}, ResolveCase{"src/real.pas", "src/real.pas"},
        ResolveCase{"direct", "src/real.pas"}, ResolveCase{"chain", "src/real.pas"},
        ResolveCase{"dangling", "../src/new.pas"}, ResolveCase{"src/inner", "src/real.pas"},
        ResolveCase{"absolute", (dir_ / "src/real.pas").string()}}) {
    EXPECT_EQ(files_.ResolveUnit(c.unit), c.target) << c.unit;
  }
  // A link to itself must end in an error instead of being followed forever.
  EXPECT_EQ(FailureCode([&] { files_.ResolveUnit("loop"); }), ELOOP);
}

TEST_F(PosixFileSystemTest, LinksInSharedStickyDirectoriesFollowOnlyTheirOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  // A sticky, world-writable directory owned by root, like /tmp.
  std::filesystem::create_directory(dir_ / "shared");
  ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 01777), 0);
  std::filesystem::create_symlink("../target.pas", dir_ / "shared/mine");
  std::filesystem::create_symlink("../target.pas", dir_ / "shared/theirs");
  // lchown changes the link itself; chown would follow it to the target.
  ASSERT_EQ(::lchown((dir_ / "shared/theirs").c_str(), 65534, 65534), 0);
  // The link's directory is put before its target as text, and the ".." is kept rather than folded
  // away.
  EXPECT_EQ(files_.ResolveUnit("shared/mine"), "shared/../target.pas");
  EXPECT_EQ(FailureCode([&] { files_.ResolveUnit("shared/theirs"); }), 5);
  // The same link is followed where the directory is not shared.
  ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 0755), 0);
  EXPECT_EQ(files_.ResolveUnit("shared/theirs"), "shared/../target.pas");
}

TEST_F(PosixFileSystemTest, ADirectoryLockWaitsForItsHolder) {
  PosixFileSystem other(dir_.Path());
  auto held = files_.LockDirectory("", {});
  // The same directory again, under another path, is this holder's already.
  std::filesystem::create_directory(dir_ / "sub");
  // The extra lock is dropped at once, yet the first must stay held: otherwise the second holder
  // below would not have to wait, and the test would hang on the promise.
  EXPECT_NE(files_.LockDirectory("sub/..", {}), nullptr);

  std::promise<void> waiting;
  std::thread second([&] {
    // The notice must come once per wait, because setting the promise a second time throws.
    auto lock = other.LockDirectory(
        "", LockWait{.on_wait = [&](const std::string&, long) { waiting.set_value(); },
                     .keep_waiting = {}});
  });
  waiting.get_future().wait();  // the second holder says it waits ...
  held.reset();                 // ... and gets the lock once it is free
  second.join();
  // The thread's lock ended with its lambda, so the directory is free again and no notice may
  // come.
  EXPECT_NE(other.LockDirectory(
                "", LockWait{.on_wait = [](const std::string&,
                                           long) { ADD_FAILURE() << "waited for a free lock"; },
                             .keep_waiting = {}}),
            nullptr);
}

// The constructor itself checks the root, and reports 3 for a missing directory, not the 2 of a
// missing file.
TEST(PosixFileSystem, MissingRootIsAnInvalidFilename) {
  testing::TempDir dir;
  try {
    PosixFileSystem files(dir / "absent");
    FAIL() << "opened a missing root";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ErrorCode(), 3);
  }
}

}  // namespace
}  // namespace keldo
