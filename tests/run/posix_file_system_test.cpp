/*
 * Exercises the POSIX file system on real files in a temporary folder. Names are given relative to
 * the root handed to its constructor, and failures arrive as EInOutError with a numeric code. The
 * first test checks how errno values become those codes and messages; the later ones provoke the
 * failures through the system and compare the code. Together they cover the steps of replacing a
 * unit: check the target, write a temporary beside it, link a backup, rename and remove.
 */
#include "keldo/io/posix_file_system.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/error_codes.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// parent_missing splits ENOENT into code 2 for a missing file and 3 for a missing folder. The
// EEXIST row sets it too and shows that it leaves that error alone.
struct ErrnoCase {
  int errno_value;
  bool parent_missing;
  int code;
  std::string message;
};

TEST(ErrorCodeForErrno, MapsSystemErrorsToTheCodesUsersKnow) {
  // ELOOP and EEXIST pass through under their own numbers, and their messages are built from the
  // macros because errno numbers differ between systems.
  const std::vector<ErrnoCase> cases = {
      {ENOENT, false, 2, "File not found"},     {ENOENT, true, 3, "Invalid filename"},
      {ENOTDIR, false, 3, "Invalid filename"},  {EMFILE, false, 4, "Too many open files"},
      {ENFILE, false, 4, "Too many open files"}, {EACCES, false, 5, "File access denied"},
      {EPERM, false, 5, "File access denied"},  {EROFS, false, 5, "File access denied"},
      {EISDIR, false, 5, "File access denied"}, {ETXTBSY, false, 32, "I/O error 32"},
      {EBUSY, false, 32, "I/O error 32"},       {ENOSPC, false, 112, "I/O error 112"},
      {EDQUOT, false, 112, "I/O error 112"},    {EIO, false, 1117, "I/O error 1117"},
      {ELOOP, false, ELOOP, "I/O error " + std::to_string(ELOOP)},
      {EEXIST, true, EEXIST, "I/O error " + std::to_string(EEXIST)},
      // Unlisted errors whose numbers have a message of their own.
      {ENETDOWN, false, 1117, "I/O error 1117"},  // 100, "Read beyond end of file"
      {ENETUNREACH, false, 1117, "I/O error 1117"},  // 101, "Disk full"
      {EISCONN, false, 1117, "I/O error 1117"},  // 106, "Invalid numeric input"
      {ESRCH, false, 1117, "I/O error 1117"},  // 3, "Invalid filename"
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(ErrorCodeForErrno(c.errno_value, c.parent_missing), c.code) << c.errno_value;
    EXPECT_EQ(EInOutError::MessageFor(c.code), c.message);
  }
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // Turns a failure into its code so that tests can compare numbers; 0 means the operation
  // finished. Other exception types pass through and fail the test.
  int FailureCode(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const EInOutError& failure) {
      return failure.ErrorCode();
    }
    return 0;
  }

  // Must be declared before files_, whose initializer uses its path. Destruction runs in reverse,
  // so the file system goes before the folder.
  testing::TempDir dir_;
  PosixFileSystem files_{dir_.Path()};
};

TEST_F(PosixFileSystemTest, ReadsAnExistingFileByBlocks) {
  WriteBytes(dir_ / "in/data", std::string(1000, 'x') + "end");
  ASSERT_EQ(::chmod((dir_ / "in/data").c_str(), 0444), 0);  // read-only opens
  auto input = files_.OpenForReading("in/data");
  // Smaller than the 1003 bytes of the file, so reading takes 600, then 403, then 0 bytes. The
  // text "end" starts at byte 1000, which is offset 400 in the second block.
  std::vector<char> block(600);
  EXPECT_EQ(input->Size(), 1003u);
  EXPECT_EQ(input->Read(block), 600u);
  EXPECT_EQ(input->Position(), 600u);
  EXPECT_EQ(input->Read(block), 403u);  // short only at the end
  EXPECT_EQ(std::string(block.data() + 400, 3), "end");
  EXPECT_EQ(input->Read(block), 0u);
  EXPECT_EQ(input->Position(), input->Size());
  input->Close();
  // A second Close must not throw.
  input->Close();
}

TEST_F(PosixFileSystemTest, OpenFailuresTellWhatIsMissing) {
  WriteBytes(dir_ / "plain", "x");
  std::filesystem::create_directory(dir_ / "folder");
  struct OpenCase {
    std::string path;
    int code;
  };
  // A missing last name gives 2 while its folder exists. A missing folder, or a plain file used as
  // one, gives 3, and a directory opened as a file gives 5.
  for (const OpenCase& c : {OpenCase{"absent", 2}, OpenCase{"folder/absent", 2},
                            OpenCase{"nodir/absent", 3}, OpenCase{"plain/absent", 3},
                            OpenCase{"folder", 5}}) {
    EXPECT_EQ(FailureCode([&] { files_.OpenForReading(c.path); }), c.code) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));  // opening never creates
}

TEST_F(PosixFileSystemTest, TooManyOpenFilesIsCode4) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtime needs descriptors of its own (it probes memory
  // through a pipe) and reports false errors once none are left.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  WriteBytes(dir_ / "f", "x");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // A few descriptors above those open now, so that nothing else runs short.
  const auto in_use = static_cast<rlim_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
  rlimit low = saved;
  // Only the soft limit drops, so it can be raised again without privileges. With 6 descriptors
  // counted the limit becomes 14, and the 16 opens below cannot fit.
  low.rlim_cur = in_use + 8;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Holds the files open; if they were dropped at once, their descriptors would be free again and
  // the limit never reached.
  std::vector<std::unique_ptr<InputFile>> open;
  const int code = FailureCode([&] {
    for (int i = 0; i < 16; ++i) open.push_back(files_.OpenForReading("f"));
  });
  // Descriptors and limit are restored before the code is checked, so that reporting a failure can
  // open files again.
  open.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(code, 4);
}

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
  // POSIX rename asks for write permission on the folder, not on the file it replaces, so a
  // read-only target needs this check of its own. The link passes although it points to the
  // read-only file: the name itself is judged, not its target.
  for (const CheckCase& c :
       {CheckCase{"writable", 0}, CheckCase{"absent", 0}, CheckCase{"link", 0},
        CheckCase{"read-only", 5}, CheckCase{"folder", 5}, CheckCase{"nodir/absent", 3}}) {
    EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable(c.path); }), c.code) << c.path;
  }
}

TEST_F(PosixFileSystemTest, TemporariesAreNewFilesBesideTheirUnit) {
  std::filesystem::create_directory(dir_ / "sub");
  auto first = files_.CreateTemporary("sub/unit.pas");
  auto second = files_.CreateTemporary("sub/unit.pas");
  EXPECT_NE(first->Path(), second->Path());
  // The temporary shares the unit's folder, where a rename can put it in place within one file
  // system. The leading dot hides it from plain listings.
  EXPECT_TRUE(first->Path().starts_with("sub/.unit.pas.")) << first->Path();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / first->Path()));

  // Small writes and one larger than the buffer arrive whole and in order.
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    first->Write(line);
    expected += line;
  }
  const std::string big(200000, 'b');
  first->Write(big);
  expected += big;
  // A short write after the big one would land in the wrong place if buffered and direct output
  // got out of order.
  first->Write("tail");
  expected += "tail";
  first->Close();
  first->Close();
  EXPECT_EQ(ReadBytes(dir_ / first->Path()), expected);

  // Destroyed before Close: released, its buffer dropped.
  second->Write("never flushed");
  // Copied out first, because the object is gone after the reset while its file is still to be
  // read.
  const std::string second_path = second->Path();
  second.reset();
  EXPECT_EQ(ReadBytes(dir_ / second_path), "");

  EXPECT_EQ(FailureCode([&] { files_.CreateTemporary("nodir/unit.pas"); }), 3);
}

TEST_F(PosixFileSystemTest, RenamesLinksAndRemoves) {
  WriteBytes(dir_ / "old", "old");
  WriteBytes(dir_ / "new", "new");
  const std::string backup = files_.LinkToNewName("old");
  EXPECT_TRUE(backup.starts_with(".old.")) << backup;
  EXPECT_EQ(ReadBytes(dir_ / backup), "old");
  // Replaces what the name old stands for. The backup name must keep the former contents, or there
  // would be nothing to go back to.
  files_.Rename("new", "old");
  EXPECT_EQ(ReadBytes(dir_ / "old"), "new");
  EXPECT_EQ(ReadBytes(dir_ / backup), "old");
  files_.Remove(backup);
  EXPECT_FALSE(std::filesystem::exists(dir_ / backup));
  EXPECT_EQ(FailureCode([&] { files_.LinkToNewName("absent"); }), 2);
  EXPECT_EQ(FailureCode([&] { files_.Remove("absent"); }), 2);
  EXPECT_EQ(FailureCode([&] { files_.Rename("absent", "old"); }), 2);
}

TEST(PosixFileSystem, MissingRootIsAnInvalidFilename) {
  testing::TempDir dir;
  try {
    PosixFileSystem files(dir / "absent");
    // Reached only if the constructor does not throw, as a missing root has to show at
    // construction and not at the first file operation.
    FAIL() << "opened a missing root";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ErrorCode(), 3);
  }
}

}  // namespace
}  // namespace keldo
