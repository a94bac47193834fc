// PosixFileSystem: FileSystem over one directory of the real file system.
//
// The root directory is opened once, and every operation works relative to
// that descriptor (openat, renameat, linkat, unlinkat, fstatat), so a later
// change of the process's current directory does not move it. Interrupted
// system calls are retried. Input and output files each read or write
// through a 64 KiB buffer of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "keldo/io/file_system.hpp"

namespace keldo {

class PosixFileSystem final : public FileSystem {
 public:
  // Throws EInOutError when `root` cannot be opened as a directory.
  explicit PosixFileSystem(const std::filesystem::path& root);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateTemporary(const std::string& replaces) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string LinkToNewName(const std::string& path) override;
  void Remove(const std::string& path) override;
  void CheckReplaceable(const std::string& path) override;

 private:
  [[noreturn]] void Fail(int errno_value, const std::string& path) const;
  bool ParentMissing(const std::string& path) const;

  int root_fd_;
};

}  // namespace keldo
