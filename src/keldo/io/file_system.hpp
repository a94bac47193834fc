// FileSystem: the few file operations a conversion run needs, relative to
// one root directory.
//
// Contract for every implementation:
// - Paths are relative to the file system's root and use "/" between names;
//   a path may climb out of the root ("../src/ixsat.pas") or be absolute
//   where it comes from a symbolic link (ResolveUnit).
// - Every failed operation throws EInOutError with a Windows error number:
//   2 file not found, 3 a directory on the path is missing, 4 too many open
//   files, 5 access denied, 32 in use, 112 disk full, 1 not a regular file,
//   1117 device error, otherwise the system's own number.
// - Destroying an open file releases it without reporting anything: an
//   output file destroyed before Close() loses its unwritten buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/errors.hpp"

namespace keldo {

// The failure of CreateExclusive when the directory refuses the new name
// itself (permissions, a read-only medium): the one failure after which a
// pair may be written in place instead. Any failure once the name is made
// (its group or mode refused) is a plain EInOutError.
class ENewNameRefused : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// The block of every buffered transfer and copy of the file layer and of
// its callers: input and output buffers, backups, in-place copies, unit
// comparisons.
inline constexpr std::size_t kFileBlockBytes = std::size_t{64} * 1024;

// An existing regular file opened for reading only, positioned at byte 0.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // Reads up to buffer.size() bytes from the current position and advances
  // it; fewer bytes only at the end of the file, 0 there.
  virtual std::size_t Read(std::span<char> buffer) = 0;
  // The next `size` bytes where they lie in a buffer of the file's own,
  // the position advanced past them: the caller may read and change them
  // until its next Read, ReadInPlace or the file's end. nullptr, with
  // nothing read, where they are not all buffered (the caller then reads
  // them with Read); always so by default.
  virtual char* ReadInPlace(std::size_t size);
  // The file's size, asked of the system at each call.
  virtual std::uint64_t Size() = 0;
  // The size the system gave while the file was opened, where the open
  // learnt it anyway (so that a reader need not ask again until it has
  // read that far); 0 where it did not.
  virtual std::uint64_t SizeWhenOpened() const { return 0; }
  virtual std::uint64_t Position() = 0;
  // Releases the file; a second call does nothing.
  virtual void Close() = 0;
};

// A new file written sequentially through a buffer.
class OutputFile {
 public:
  // Puts bytes in place for WriteFilled.
  class Filler {
   public:
    virtual ~Filler() = default;
    // Writes every byte of `room`.
    virtual void Fill(std::span<char> room) const = 0;
  };

  virtual ~OutputFile() = default;

  // Where the file is, relative to the root.
  virtual const std::string& Path() const = 0;
  virtual void Write(std::string_view bytes) = 0;
  // The same as Write of the `size` bytes that `filler` writes. A file
  // with a buffer of its own may hand `filler` room in that buffer, so the
  // bytes are put there directly; this default lets it fill a scratch area
  // and passes that to Write. Fails as Write does.
  virtual void WriteFilled(std::size_t size, const Filler& filler);
  // Flushes, writes the contents through to the disk and releases the
  // file; a second call does nothing.
  virtual void Close() = 0;
};

// A nameless file in the system's temporary directory: nothing of it stays
// on disk once it is destroyed, however the process ends. Path() is empty.
// Close() hands everything written to the system; the bytes can then be
// read back until the file is destroyed.
class ScratchFile : public OutputFile {
 public:
  virtual std::uint64_t Size() = 0;
  // Reads up to buffer.size() bytes from `offset`; 0 at the end.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) = 0;
};

// Held while a directory is locked against other runs; released when
// destroyed.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

// How LockDirectory waits for a lock another process holds. A conversion
// takes well under a second, so a lock held for long is stuck or hostile:
// the wait is bounded and can be given up.
struct LockWait {
  // Called once, before waiting, with the directory waited for (as given to
  // LockDirectory) and the process id of the holder, 0 where the system
  // does not tell it.
  std::function<void(const std::string& directory, long holder)> on_wait;
  // Called about ten times a second while waiting (a window handles its
  // events here); returning false gives the wait up at once.
  std::function<bool()> keep_waiting;
  // The longest wait, in milliseconds; 0 does not wait at all.
  std::uint32_t limit_ms = 30000;
};

// What a name is, looked at without following a symbolic link.
struct NameStatus {
  bool exists = false;
  bool regular = false;     // a regular file; a symbolic link is not one
  bool owned = false;       // owned by this process's (effective) user
  std::uint64_t links = 0;  // how many names the file has
  // With `inode`, which file it is; both 0 where the system does not tell.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Whether `now` is still the file judged as `judged`: both missing, or a
// regular file with the same owner, link count and (where the system tells
// them) device and inode. Another user who swaps a name for a link, a node
// or a file of theirs between the judgement and the use changes one of
// these.
bool SameJudgedFile(const NameStatus& judged, const NameStatus& now) noexcept;

// How a unit that may be replaced can be: renamed over, or, where the
// directory lets this user write the unit but not replace its name (a
// sticky directory, the unit and the directory owned by others), only
// written over in place.
enum class Replaceability { ByRename, InPlaceOnly };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file for reading only; never creates or
  // truncates one, never blocks. A read-only file opens; a directory fails
  // with 5, a FIFO, socket or device with 1.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path) = 0;

  // Opens the unit `path` for reading as a run would replace it: the file
  // ResolveUnit names (so the same links are trusted and the same nodes
  // refused, with 5), opened without following a link at its end. A
  // missing unit fails with 2.
  virtual std::unique_ptr<InputFile> OpenUnitForReading(const std::string& path);

  // The file whose bytes a unit at `path` holds: `path` itself, or, when
  // `path` is a symbolic link, the file the link names (followed through
  // further links; a dangling link gives the file it would create). In a
  // directory another user may change (sticky with group or other write,
  // or owned by neither this user nor root), a link is followed only where
  // this user or root owns it; elsewhere it fails with 5. A unit that is,
  // or ends at, a device, FIFO or socket fails with 5 too: it is no file to
  // replace.
  virtual std::string ResolveUnit(const std::string& path) = 0;

  // Throws "File access denied" when the file `path` may not be replaced:
  // it is a directory, a file marked read-only (owner-write bit clear; this
  // binds root too), or a file this process may not open for writing. A
  // missing `path` is fine as long as its directory exists. Otherwise says
  // whether the file can be renamed over or only written in place.
  virtual Replaceability CheckReplaceable(const std::string& path) = 0;

  // Locks `directory` ("" for the root) against other runs that lock it,
  // waiting for them as `wait` says. A wait that reaches its limit fails
  // with kLockNotGranted (errors.hpp); one given up by keep_waiting with
  // kLockWaitCancelled. Where the file system has no locks, the lock is
  // granted at once.
  virtual std::unique_ptr<DirectoryLock> LockDirectory(const std::string& directory,
                                                       const LockWait& wait) = 0;

  // What the name `path` is now (a missing one: exists false), never
  // following a symbolic link at its end.
  virtual NameStatus StatName(const std::string& path) = 0;

  // The names in `directory` ("" for the root), without "." and "..".
  virtual std::vector<std::string> ListDirectory(const std::string& directory) = 0;

  // Creates the new file `path` exclusively (never an existing name, never
  // through a symbolic link), with the permission bits of the file `like`
  // and, where this process may set it, its group; when `like` does not
  // exist, with the usual bits of a new file. The set-user-ID and
  // set-group-ID bits are kept only where the new file has the owner (and
  // group) of `like`. A directory that refuses the name throws
  // ENewNameRefused.
  virtual std::unique_ptr<OutputFile> CreateExclusive(const std::string& path,
                                                      const std::string& like) = 0;

  // Renames `from` to `to`, replacing `to` in one step.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Gives the existing file `path` the new second name `backup` in the
  // same directory: a hard link, or, where the file system refuses hard
  // links, a complete copy written through to the disk, with the file's
  // permission bits or tighter (never readable by more users than the
  // file). Throws 2 when `path` is missing and was judged missing; 5 when
  // what `path` names, opened without following a link, is not the file
  // judged as `judged` (StatName's answer when the run judged it).
  virtual void MakeBackup(const std::string& path, const std::string& backup,
                          const NameStatus& judged) = 0;

  virtual void Remove(const std::string& path) = 0;

  // A new scratch file (for units whose directory takes no new files).
  virtual std::unique_ptr<ScratchFile> CreateScratch() = 0;

  // Makes sure the existing file `path` can grow to `size` bytes without
  // running out of space, changing none of its bytes. Like CopyOver, it
  // opens `path` without following a link and throws 5, changing nothing,
  // unless what it opened is the file judged as `judged`.
  virtual void ReserveSpace(const std::string& path, std::uint64_t size,
                            const NameStatus& judged) = 0;

  // Writes the bytes of the closed `scratch` over the existing file `path`
  // from byte 0, cuts it to their length and writes it through to the
  // disk; the file keeps its inode, owner and permissions. Throws 5 before
  // writing a byte unless the file opened is the one judged as `judged`.
  virtual void CopyOver(ScratchFile& scratch, const std::string& path,
                        const NameStatus& judged) = 0;

  // Writes the directory's entries (the effect of renames, creations and
  // removals) through to the disk.
  virtual void SyncDirectory(const std::string& directory) = 0;
};

}  // namespace keldo
