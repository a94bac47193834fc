// WindowsFileSystem on the Win32 API (run under wine in the cross build):
// the codes of failures straight from the system, the share modes, long and
// non-ASCII paths, and the replacement primitives.
#include "keldo/io/windows_file_system.hpp"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/make_file_system.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/failure_code.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

using testing::FailureCode;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A handle of this process on `path`, closed at the end of the scope.
class OtherHandle {
 public:
  // OPEN_EXISTING never creates the file, so a wrong path leaves handle_ invalid instead of making
  // an empty file. The constructor does not report a failure; tests ask IsOpen().
  OtherHandle(const std::filesystem::path& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(path.wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherHandle() {
    if (IsOpen()) ::CloseHandle(handle_);
  }
  // A copy would close the same handle a second time when its scope ended.
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Names given to files_ are relative to dir_, while the std::filesystem and Win32 checks take the
// full path under dir_, so the results are seen from outside the class under test.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  // One Read into a buffer of exactly Size() bytes must fill it; a short read fails the
  // expectation, and the rest of the string stays NUL.
  std::string ReadAll(const std::string& path) {
    auto file = files_.OpenForReading(path);
    std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
    EXPECT_EQ(file->Read(bytes), bytes.size());
    file->Close();
    return bytes;
  }

  // Writes `bytes` into a new file renamed over `path`, as a run does.
  void Replace(const std::string& path, const std::string& bytes) {
    // The second argument names the file to be replaced later. Close comes before Rename because a
    // new file shares nothing while it is open.
    auto temporary = files_.CreateExclusive(path + ".new", path);
    temporary->Write(bytes);
    temporary->Close();
    files_.Rename(temporary->Path(), path);
  }

  // dir_ must stay declared before files_: members are initialised in order of declaration, and
  // files_ takes its root from dir_.Path(). They are destroyed in reverse, so the directory
  // outlives the file system.
  TempDir dir_;
  WindowsFileSystem files_{dir_.Path()};
};

TEST_F(WindowsFileSystemTest, ReadsAnExistingFileByBlocks) {
  std::string bytes(200000, '\0');
  // The pattern repeats every 251 bytes, which does not divide the 370-byte record, so a block
  // that is skipped, repeated or swapped with its neighbour changes the result.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  WriteBytes(dir_ / "lowprec/mars.1997", bytes);
  auto file = files_.OpenForReading("lowprec/mars.1997");
  EXPECT_EQ(file->Size(), bytes.size());
  // 200000 bytes are 540 full records and a last one of 200, so the loop meets a short read before
  // the 0 that ends it.
  std::array<char, 370> record{};
  std::string read;
  while (const std::size_t got = file->Read(record)) read.append(record.data(), got);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file->Position(), bytes.size());
  file->Close();
  // A second Close must do nothing, neither throw nor close a handle twice.
  file->Close();
}

TEST_F(WindowsFileSystemTest, FailuresCarryTheSystemsOwnCodes) {
  // This also creates lowprec, which decides the first code below: with the directory there, a
  // missing mars.1998 is 2 (file not found), while the absent higprec gives 3 (path not found).
  std::filesystem::create_directories(dir_ / "lowprec/jupiter.1997");
  WriteBytes(dir_ / "ixsat.pas", "unit ixsat;\r\n");
  struct Row {
    const char* what;
    std::function<void()> action;
    int code;
  };
  // The numbers are Win32 error codes: 5 is access denied, 80 file exists, 1 invalid function and
  // 1113 no mapping to Unicode. The last arises from converting the name, as a lone E9 byte before
  // a period is not UTF-8.
  const Row rows[] = {
      {"a missing file", [&] { files_.OpenForReading("lowprec/mars.1998"); }, 2},
      {"a missing directory", [&] { files_.OpenForReading("higprec/mars.1995"); }, 3},
      {"a directory read as a file", [&] { files_.OpenForReading("lowprec/jupiter.1997"); }, 5},
      {"a new file in a missing directory",
       [&] { files_.CreateExclusive("absent/.ixsat.new", "absent/ixsat.pas"); }, 3},
      {"a new file over an existing one", [&] { files_.CreateExclusive("ixsat.pas", ""); }, 80},
      {"renaming a missing file", [&] { files_.Rename("absent.tmp", "ixsat.pas"); }, 2},
      {"a backup of a missing file",
       [&] { files_.MakeBackup("absent.pas", ".absent.bak", files_.StatName("absent.pas")); }, 2},
      {"listing a missing directory", [&] { files_.ListDirectory("absent"); }, 3},
      {"a device in place of a file", [&] { files_.OpenForReading("NUL"); }, 1},
      {"removing a missing file", [&] { files_.Remove("absent.pas"); }, 2},
      {"replacing in a missing directory", [&] { files_.CheckReplaceable("absent/x.pas"); }, 3},
      {"a name that is not UTF-8", [&] { files_.OpenForReading("caf\xE9.pas"); }, 1113},
  };
  for (const Row& row : rows) EXPECT_EQ(FailureCode(row.action), row.code) << row.what;
}

TEST_F(WindowsFileSystemTest, AFileHeldWithoutSharingIsInUse) {
  WriteBytes(dir_ / "lowprec/mars.1997", "header");
  // Share mode 0 refuses every further open of the file, even for reading, until this handle is
  // closed; the system reports that as 32, a sharing violation.
  const OtherHandle exclusive(dir_ / "lowprec/mars.1997", GENERIC_READ, 0);
  ASSERT_TRUE(exclusive.IsOpen());
  const int code = FailureCode([&] { files_.OpenForReading("lowprec/mars.1997"); });
  EXPECT_EQ(code, 32);
  EXPECT_EQ(EInOutError::MessageFor(code), "I/O error 32");
}

TEST_F(WindowsFileSystemTest, InputFilesShareReadingAndWritingOnly) {
  WriteBytes(dir_ / "lowprec/mars.1997", "header");
  auto file = files_.OpenForReading("lowprec/mars.1997");
  const auto path = dir_ / "lowprec/mars.1997";
  // Sharing is checked both ways: the new handle's access must fit the share mode of `file`, and
  // its own share mode must allow the reading `file` already does. Each temporary closes at the
  // end of its statement, so the two opens do not affect each other.
  EXPECT_TRUE(OtherHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
  EXPECT_TRUE(OtherHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
  // Deleting needs FILE_SHARE_DELETE from every open handle, and `file` does not grant it, so the
  // input cannot vanish while it is being read.
  EXPECT_EQ(::DeleteFileW(path.wstring().c_str()), 0);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  file->Close();
}

TEST_F(WindowsFileSystemTest, AUnitHeldOpenWithoutDeleteSharingIsNotReplaced) {
  WriteBytes(dir_ / "ixsat.pas", "old");
  auto temporary = files_.CreateExclusive(".ixsat.new", "ixsat.pas");
  temporary->Write("new");
  // Closed first, so that the refusal below can come from the reader on the target and not from
  // the temporary itself.
  temporary->Close();
  {
    const OtherHandle reader(dir_ / "ixsat.pas", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.IsOpen());
    const int code = FailureCode([&] { files_.Rename(temporary->Path(), "ixsat.pas"); });
    // Either access denied or a sharing violation is accepted for a target held open.
    EXPECT_TRUE(code == 5 || code == 32) << code;
    EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), "old");
  }
  // The same temporary is renamed again: the failed attempt must have left it in place under its
  // own name, ready for a retry once the reader has gone.
  files_.Rename(temporary->Path(), "ixsat.pas");
  EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), "new");
}

TEST_F(WindowsFileSystemTest, NewFilesAreExclusiveWhileWritten) {
  auto file = files_.CreateExclusive(".ixsat.new", "ixsat.pas");
  EXPECT_EQ(file->Path(), ".ixsat.new");
  // OpenForReading itself allows others to write, so the refusal comes from the new file's own
  // share mode.
  EXPECT_EQ(FailureCode([&] { files_.OpenForReading(".ixsat.new"); }), 32);
  EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable(".ixsat.new"); }), 32);
  file->Write("unit ixsat;\r\n");
  file->Close();
  file->Close();
  EXPECT_EQ(ReadAll(".ixsat.new"), "unit ixsat;\r\n");
  EXPECT_EQ(files_.ListDirectory(""), (std::vector<std::string>{".ixsat.new"}));
}

TEST_F(WindowsFileSystemTest, ScratchFilesReadBackAndCopyOverInPlace) {
  // The old unit is shorter than the new text, which comes to 228890 bytes (140000 for the fixed
  // parts of the lines and 88890 digits), so CopyOver has to lengthen the file as well as
  // overwrite it.
  WriteBytes(dir_ / "ixsat.pas", std::string(100000, 'o'));
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  auto scratch = files_.CreateScratch();
  EXPECT_EQ(scratch->Path(), "");
  scratch->Write(bytes);
  // Close ends the writing but keeps the contents: Size, ReadAt and CopyOver all use the scratch
  // file after it.
  scratch->Close();
  EXPECT_EQ(scratch->Size(), bytes.size());
  std::array<char, 5> start{};
  EXPECT_EQ(scratch->ReadAt(0, start), start.size());
  EXPECT_EQ(std::string(start.data(), start.size()), "line ");
  // Reading at the very end gives 0 bytes, not a failure.
  EXPECT_EQ(scratch->ReadAt(bytes.size(), start), 0U);
  // Reserving twice the new size must change neither the contents nor the visible length, as the
  // next check shows.
  files_.ReserveSpace("ixsat.pas", bytes.size() * 2, files_.StatName("ixsat.pas"));
  EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), std::string(100000, 'o'));
  files_.CopyOver(*scratch, "ixsat.pas", files_.StatName("ixsat.pas"));
  EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), bytes);
  files_.SyncDirectory("");
  // The code is 2 here, although ListDirectory gives 3 for the same missing name.
  EXPECT_EQ(FailureCode([&] { files_.SyncDirectory("absent"); }), 2);
}

TEST_F(WindowsFileSystemTest, ReplaceableUnlessReadOnlyOrADirectory) {
  WriteBytes(dir_ / "ixsat.pas", "old");
  WriteBytes(dir_ / "elsat.pas", "old");
  testing::MarkReadOnly(dir_ / "elsat.pas");
  std::filesystem::create_directory(dir_ / "units");
  EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable("ixsat.pas"); }), 0);
  // A missing file is fine to replace as long as its directory exists; a missing directory gives
  // 3.
  EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable("absent.pas"); }), 0);
  EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable("elsat.pas"); }), 5);
  EXPECT_EQ(FailureCode([&] { files_.CheckReplaceable("units"); }), 5);
  // Windows refuses to delete a read-only file, so write permission is given back before dir_ is
  // cleaned up.
  std::filesystem::permissions(dir_ / "elsat.pas", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(WindowsFileSystemTest, RenamesOverBacksUpAndRemoves) {
  WriteBytes(dir_ / "ixsat.pas", "old");
  const std::string backup = ".ixsat.pas.bak";
  // The backup has to keep the old bytes after Replace. That holds even if it is a second name for
  // the same file, because the rename moves the name to a new file and never writes into the old
  // one.
  files_.MakeBackup("ixsat.pas", backup, files_.StatName("ixsat.pas"));
  EXPECT_EQ(files_.ResolveUnit("ixsat.pas"), "ixsat.pas");
  EXPECT_EQ(files_.ResolveUnit("absent.pas"), "absent.pas");
  Replace("ixsat.pas", "new");
  EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), "new");
  EXPECT_EQ(ReadBytes(dir_ / backup), "old");
  files_.Remove(backup);
  EXPECT_FALSE(std::filesystem::exists(dir_ / backup));
}

// Names whose last part begins with a period are hidden, as on POSIX; the
// file takes the attribute of each new name. (The tests' wine prefix shows
// dot names as Windows does: only the attribute hides them.)
TEST_F(WindowsFileSystemTest, DotNamesAreHiddenOthersShown) {
  std::filesystem::create_directories(dir_ / "units");
  std::filesystem::create_directories(dir_ / ".cache");
  const auto create = [&](const std::string& path) {
    auto file = files_.CreateExclusive(path, "");
    file->Write("unit\r\n");
    file->Close();
  };
  struct Row {
    const char* what;
    std::function<void()> step;
    const char* name;
    bool hidden;
  };
  // The rows run in order and each builds on the files left by those before. The row for the
  // second name looks at ixsat.pas, not at the backup: two hard links share their attributes, so
  // hiding the backup would hide the unit too.
  const Row rows[] = {
      {"a new temporary", [&] { create(".ixsat.pas.1.tmp"); }, ".ixsat.pas.1.tmp", true},
      {"the temporary complete", [&] { files_.Rename(".ixsat.pas.1.tmp", ".ixsat.pas.1.ready"); },
       ".ixsat.pas.1.ready", true},
      {"the unit in place", [&] { files_.Rename(".ixsat.pas.1.ready", "ixsat.pas"); }, "ixsat.pas",
       false},
      {"a second name of the unit",
       [&] { files_.MakeBackup("ixsat.pas", ".ixsat.pas.1.bak", files_.StatName("ixsat.pas")); },
       "ixsat.pas", false},
      {"the unit put aside", [&] { files_.Rename("ixsat.pas", ".ixsat.pas.2.ready"); },
       ".ixsat.pas.2.ready", true},
      {"the earlier unit back", [&] { files_.Rename(".ixsat.pas.1.bak", "ixsat.pas"); },
       "ixsat.pas", false},
      {"a new file of a plain name", [&] { create("elsat.pas"); }, "elsat.pas", false},
      {"a temporary in a folder", [&] { create("units/.elsat.pas.1.tmp"); },
       "units/.elsat.pas.1.tmp", true},
      {"a plain name in a dot folder", [&] { create(".cache/elsat.pas"); }, ".cache/elsat.pas",
       false},
  };
  for (const Row& row : rows) {
    row.step();
    const DWORD attributes = ::GetFileAttributesW((dir_ / row.name).wstring().c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this stop a missing file would pass as
    // hidden.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << row.what;
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0, row.hidden) << row.what;
  }
  // These are the bytes written in the first row, carried through each rename and back from the
  // backup.
  EXPECT_EQ(ReadBytes(dir_ / "ixsat.pas"), "unit\r\n");
}

TEST_F(WindowsFileSystemTest, NamesAreUtf8) {
  const std::string name = "\xC3\xA9l\xC3\xA9ments \xE2\x82\xAC.pas";  // "éléments €.pas"
  Replace(name, "unit elsat;\r\n");
  // PathFromUtf8 is needed because on Windows a path built from a narrow string is read in the
  // system's code page, not as UTF-8.
  EXPECT_EQ(ReadBytes(dir_.Path() / PathFromUtf8(name)), "unit elsat;\r\n");
  EXPECT_EQ(ReadAll(name), "unit elsat;\r\n");
}

TEST_F(WindowsFileSystemTest, PathsLongerThanMaxPathWork) {
  // Nested directories of 100 characters each take the path past MAX_PATH;
  // they are made with the long-path prefix, which the C++ library lacks.
  std::wstring native = L"\\\\?\\" + std::filesystem::absolute(dir_.Path()).wstring();
  // The same directories are spelt twice: `native` with backslashes, since the prefix turns off
  // the system's own path clean-up, and `relative` with slashes for files_.
  std::string relative;
  for (int level = 0; level < 4; ++level) {
    const std::string part(100, static_cast<char>('a' + level));
    native += L'\\' + std::wstring(part.begin(), part.end());
    relative += part + "/";
    ASSERT_NE(::CreateDirectoryW(native.c_str(), nullptr), 0) << ::GetLastError();
  }
  // Four levels of 101 characters make 404, already past the 260 of MAX_PATH; the check guards
  // that premise should the levels change.
  ASSERT_GT(dir_.Path().wstring().size() + relative.size(), std::size_t{MAX_PATH});
  Replace(relative + "ixsat.pas", "unit ixsat;\r\n");
  EXPECT_EQ(ReadAll(relative + "ixsat.pas"), "unit ixsat;\r\n");
  files_.Remove(relative + "ixsat.pas");
}

TEST_F(WindowsFileSystemTest, ADirectoryLockWaitsForItsHolder) {
  WindowsFileSystem other_files(dir_.Path());
  FileSystem* other = &other_files;
  auto held = files_.LockDirectory("", {});
  // The same directory again, under another path, is this holder's already.
  std::filesystem::create_directory(dir_ / "sub");
  // The returned lock is released at the end of this statement, yet `held` must still keep the
  // directory: the second thread below has to wait.
  EXPECT_NE(files_.LockDirectory("sub/..", {}), nullptr);

  // A promise can be set once, so on_wait must be called a single time for each wait; a second
  // call would throw in the thread.
  std::promise<void> waiting;
  std::thread second([&] {
    auto lock = other->LockDirectory(
        "", LockWait{.on_wait = [&](const std::string&, long) { waiting.set_value(); },
                     .keep_waiting = {}});
  });
  waiting.get_future().wait();  // the second holder says it waits ...
  held.reset();                 // ... and gets the lock once it is free
  // The second thread's lock is released as its lambda ends, so after the join the directory is
  // free and the last request must not call on_wait.
  second.join();
  EXPECT_NE(other->LockDirectory(
                "", LockWait{.on_wait = [](const std::string&,
                                           long) { ADD_FAILURE() << "waited for a free lock"; },
                             .keep_waiting = {}}),
            nullptr);
}

// The named mutex's wait is bounded and can be given up; the mutex does
// not tell its holder.
TEST_F(WindowsFileSystemTest, ADirectoryLockWaitIsBoundedAndCanBeGivenUp) {
  WindowsFileSystem other(dir_.Path());
  // Held to the end of the test, so neither request below can be granted.
  auto held = files_.LockDirectory("", {});
  std::string at_once;
  std::string given_up;
  int asked = 0;
  // Another thread: a mutex its holder's thread asks for again is granted.
  std::thread second([&] {
    try {
      // A bound of 0 gives up without waiting. Were the lock granted, at_once would stay empty and
      // the comparison below would fail.
      other.LockDirectory("", LockWait{{}, {}, 0});
    } catch (const ELockNotGranted& failure) {
      at_once = failure.Message();
    }
    try {
      // keep_waiting answers true at the first and second call and false at the third, so the wait
      // ends with asked at 3, and the message shows that it was given up rather than timed out.
      other.LockDirectory("", LockWait{{}, [&] { return ++asked < 3; }, 60000});
    } catch (const ELockNotGranted& failure) {
      given_up = failure.Message();
    }
  });
  // The strings and the counter are plain variables written by the other thread, so they may be
  // read only after the join.
  second.join();
  EXPECT_EQ(at_once, "Another conversion holds the lock");
  EXPECT_EQ(given_up, kLockWaitGivenUp);
  EXPECT_EQ(asked, 3);
}

TEST(WindowsFileSystem, MissingRootIsAnInvalidFilename) {
  const TempDir dir;
  // A root that exists but is a regular file must fail just as an absent one does.
  WriteBytes(dir / "file", "");
  for (const char* root : {"absent", "file"}) {
    EXPECT_EQ(FailureCode([&] { MakeFileSystem(dir / root); }), 3) << root;
  }
}

}  // namespace
}  // namespace keldo
