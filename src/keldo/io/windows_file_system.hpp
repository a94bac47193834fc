// WindowsFileSystem: FileSystem over one directory of the real file system,
// on the Win32 API.
//
// - Paths are UTF-8. Each is joined to the root, its "/" turned into "\",
//   and converted to UTF-16; a path of MAX_PATH characters or more gets the
//   "\\?\" prefix (or "\\?\UNC\" for a share), so long paths work too.
// - The root is made absolute once, at construction, so a later change of
//   the process's current directory does not move it.
// - Input files open for reading only and share reading and writing with
//   other processes (not deleting); temporaries are new files (CREATE_NEW)
//   that share nothing while open.
// - Rename is MoveFileExW with MOVEFILE_REPLACE_EXISTING and
//   MOVEFILE_WRITE_THROUGH; LinkToNewName is CreateHardLinkW.
// - Every failure throws EInOutError with the code GetLastError() gives,
//   unchanged: 2, 3, 4, 5, 32 and 112 are Windows' own numbers. A missing
//   root is code 3.
// - Input and output files each read or write through a 64 KiB buffer of
//   their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "keldo/io/file_system.hpp"

namespace keldo {

class WindowsFileSystem final : public FileSystem {
 public:
  // Throws EInOutError when `root` is not an existing directory.
  explicit WindowsFileSystem(const std::filesystem::path& root);

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateTemporary(const std::string& replaces) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string LinkToNewName(const std::string& path) override;
  void Remove(const std::string& path) override;
  void CheckReplaceable(const std::string& path) override;

 private:
  // The Win32 name of `path` below the root.
  std::wstring NativePath(const std::string& path) const;

  std::wstring root_;  // absolute, ends without a separator
};

}  // namespace keldo
