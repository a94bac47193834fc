// PosixFileSystem: FileSystem over one directory of the real file system.
// Its definitions are in files by concern; posix_file_system.cpp lists them.
//
// The root directory is opened once, and every operation works relative to
// that descriptor (openat, renameat, linkat, unlinkat, fstatat), so a later
// change of the process's current directory does not move it. Interrupted
// system calls are retried. Input files read through one 64 KiB block that
// the file system lends to one open file at a time; output files write
// through a 64 KiB buffer of their own. Files must not outlive the file
// system.
//
// Every file it creates with CreateExclusive is registered with the
// interruption handler (interruption.hpp) until it is renamed away or
// removed, so a signal that ends the process removes it. Backups are not:
// a run makes them only while interruptions are deferred.
//
// Scratch files live in $TMPDIR (when it is an absolute path) or /tmp.
//
// Directory locks are flock() locks on the directory itself: they leave no
// file behind and go with the process, however it ends. Anyone who may
// read the directory can take one (a lock only those who may replace the
// units could hold would need a lock file), which is why a wait is
// bounded; the holder is named from /proc/locks.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  std::unique_ptr<InputFile> OpenUnitForReading(const std::string& path) override;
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
  [[noreturn]] void Fail(int errno_value, const std::string& path) const;
  bool ParentMissing(const std::string& path) const;
  std::unique_ptr<InputFile> OpenInput(const std::string& path, int extra_flags);
  void Register(const std::string& path) noexcept;
  void Unregister(const std::string& path) noexcept;
  void CopyFile(const std::string& original, const std::string& copy, const NameStatus& judged);

  int root_fd_;
  std::unique_ptr<char[]> shared_block_;
  std::vector<std::pair<dev_t, ino_t>> held_locks_;  // directories locked now
};

}  // namespace keldo
