// WindowsFileSystem: FileSystem over one directory of the real file system,
// on the Win32 API.
//
// - Paths are UTF-8. A relative one is joined to the root, an absolute one
//   (from ResolveUnit) taken as it is; either is made full (GetFullPathNameW,
//   which also settles "..") and converted to UTF-16, and one of MAX_PATH
//   characters or more gets the "\\?\" prefix ("\\?\UNC\" for a share), so
//   long paths work too.
// - The root is made absolute once, at construction, so a later change of
//   the process's current directory does not move it.
// - Input files open for reading only and share reading and writing with
//   other processes (not deletion); a directory fails with 5, anything but a
//   disk file (a console, a pipe, NUL) with 1. Files created here share
//   nothing while they are open; closing one writes it through to the disk.
// - Rename is MoveFileExW with MOVEFILE_REPLACE_EXISTING and
//   MOVEFILE_WRITE_THROUGH; MakeBackup is CreateHardLinkW, or a copy where
//   the volume has no hard links. Scratch files are FILE_FLAG_DELETE_ON_CLOSE
//   files in the user's temporary directory.
// - A name whose last part begins with a period (the run's temporaries and
//   backups) is hidden, as POSIX hides it: CreateExclusive makes such a file
//   with FILE_ATTRIBUTE_HIDDEN, and Rename gives the file the attribute of
//   its new name (shown before the rename, hidden after it). A backup that
//   is a second name shares the unit's attributes and stays visible.
// - Every failure throws EInOutError with the code GetLastError() gives,
//   unchanged: 2, 3, 4, 5, 32 and 112 are Windows' own numbers. A missing
//   root is code 3.
//
// - LockDirectory holds a named mutex per directory, named for the
//   directory's volume serial number and file index, so every path to one
//   directory meets the same lock; a wait for it is bounded as LockWait
//   says, and the holder is not known (0).
//
// Not yet as on POSIX: SyncDirectory relies on the write-through renames, a
// created file takes the directory's inherited permissions rather than
// those of `like`, and ResolveUnit follows a symbolic link only to an
// existing file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {

class WindowsFileSystem final : public FileSystem {
 public:
  // Throws EInOutError when `root` is not an existing directory.
  explicit WindowsFileSystem(const std::filesystem::path& root);

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
  std::string ResolveUnit(const std::string& path) override;
  Replaceability CheckReplaceable(const std::string& path) override;
  std::unique_ptr<DirectoryLock> LockDirectory(const std::string& directory,
                                               const LockWait& wait) override;
  NameStatus StatName(const std::string& path) override;
  std::vector<std::string> ListDirectory(const std::string& directory) override;
  std::unique_ptr<OutputFile> CreateExclusive(const std::string& path,
                                              const std::string& like) override;
  void Rename(const std::string& from, const std::string& to) override;
  void MakeBackup(const std::string& path, const std::string& backup,
                  const NameStatus& judged) override;
  void Remove(const std::string& path) override;
  std::unique_ptr<ScratchFile> CreateScratch() override;
  void ReserveSpace(const std::string& path, std::uint64_t size, const NameStatus& judged) override;
  void CopyOver(ScratchFile& scratch, const std::string& path, const NameStatus& judged) override;
  void SyncDirectory(const std::string& directory) override;

 private:
  // The system's UTF-16 name of `path` (relative to the root, or absolute).
  std::wstring NativePath(const std::string& path) const;

  std::wstring root_;  // absolute, without a separator at the end
};

}  // namespace keldo
