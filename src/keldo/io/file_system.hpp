// FileSystem: the few file operations a conversion run needs, relative to
// one root directory.
//
// Contract for every implementation:
// - Paths are relative to the file system's root and use "/" between names.
// - Every failed operation throws EInOutError with the code a user of the
//   original tool knows (2 file not found, 3 a directory on the path is
//   missing, 4 too many open files, 5 access denied, 32 in use, 112 disk
//   full, 1117 device error, otherwise the system's own number).
// - Destroying an open file releases it without reporting anything: an
//   output file destroyed before Close() loses its unwritten buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace keldo {

// An existing file opened for reading only, positioned at byte 0.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // Reads up to buffer.size() bytes from the current position and advances
  // it; fewer bytes only at the end of the file, 0 there.
  virtual std::size_t Read(std::span<char> buffer) = 0;
  virtual std::uint64_t Size() = 0;
  virtual std::uint64_t Position() = 0;
  // Releases the file; a second call does nothing.
  virtual void Close() = 0;
};

// A new file written sequentially through a buffer.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Where the file is, relative to the root.
  virtual const std::string& Path() const = 0;
  virtual void Write(std::string_view bytes) = 0;
  // Hands everything written so far to the system.
  virtual void Flush() = 0;
  // Flushes and releases the file; a second call does nothing. The
  // contents reach the system, not necessarily the disk: no fsync.
  virtual void Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only; never creates or truncates
  // one. A read-only file opens.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path) = 0;

  // Creates a new file with a fresh unique name in the directory of
  // `replaces`, exclusively (never an existing name, never through a
  // symbolic link), ready to be renamed over `replaces` later.
  virtual std::unique_ptr<OutputFile> CreateTemporary(const std::string& replaces) = 0;

  // Renames `from` to `to`, replacing `to` in one step.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Gives the existing file `path` a second, fresh unique name in its
  // directory and returns that name. Throws code 2 when `path` is missing.
  virtual std::string LinkToNewName(const std::string& path) = 0;

  virtual void Remove(const std::string& path) = 0;

  // Throws "File access denied" when `path` may not be replaced: it is a
  // directory, or a file marked read-only (owner-write bit clear). A
  // missing `path` is fine as long as its directory exists.
  virtual void CheckReplaceable(const std::string& path) = 0;
};

}  // namespace keldo
