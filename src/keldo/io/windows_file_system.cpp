#include "keldo/io/windows_file_system.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "keldo/errors.hpp"
#include "keldo/io/buffered_file.hpp"
#include "keldo/io/utf16.hpp"

namespace keldo {

namespace {

constexpr int kUniqueNameAttempts = 32;
constexpr int kMaxLinksFollowed = 40;
constexpr std::size_t kCopyBlockBytes = kFileBlockBytes;
// The most one ReadFile or WriteFile call is asked to move.
constexpr DWORD kMaxTransfer = DWORD{1} << 30;

[[noreturn]] void ThrowError(DWORD error) { throw EInOutError(static_cast<int>(error)); }
[[noreturn]] void ThrowLastError() { ThrowError(::GetLastError()); }

// `path` in UTF-16; a path that is not UTF-8 names no file: code 1113.
std::wstring WidePath(std::string_view path) {
  std::optional<std::wstring> wide = Widen(path);
  if (!wide) ThrowError(ERROR_NO_UNICODE_TRANSLATION);
  return std::move(*wide);
}

// The full, normalised form of `path` ("." and ".." settled).
std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) ThrowLastError();
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) ThrowLastError();
  full.resize(length);
  return full;
}

// `path` with the prefix that lifts the MAX_PATH limit when it needs one.
std::wstring WithLongPathPrefix(std::wstring path) {
  if (path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

bool IsAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() >= 2 && path[1] == ':');
}

// A name whose last part begins with a period is hidden, as POSIX hides
// it: the run's temporaries and backups beside the units are such names.
bool IsHiddenName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  return !name.empty() && name.front() == '.';
}

// Sets or clears the hidden attribute of the file `native`, keeping the
// others.
bool SetHidden(const std::wstring& native, bool hidden) {
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  DWORD wanted =
      hidden ? (attributes | FILE_ATTRIBUTE_HIDDEN) : (attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN});
  if (wanted == attributes) return true;
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(native.c_str(), wanted) != 0;
}

// 64 random bits in hexadecimal, for names no one else picks.
std::wstring RandomHex() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  wchar_t bits[17];
  static_cast<void>(
      std::swprintf(bits, 17, L"%016llx", static_cast<unsigned long long>(generator())));
  return bits;
}

// Closes the handle on every path.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Release(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&&) = delete;

  HANDLE Get() const noexcept { return handle_; }
  bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes the handle; false (with the error in GetLastError) when closing
  // fails. A second call does nothing.
  bool Release() noexcept {
    if (!IsOpen()) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

// Opens an existing file for writing, sharing everything.
Handle OpenExistingForWriting(const std::wstring& native) {
  Handle handle(::CreateFileW(native.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.IsOpen()) ThrowLastError();
  return handle;
}

void WriteAllTo(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kMaxTransfer));
    if (::WriteFile(handle, bytes.data(), wanted, &put, nullptr) == 0) ThrowLastError();
    bytes.remove_prefix(put);
  }
}

// Writes a file through to the disk and closes it.
void SyncAndClose(Handle& handle) {
  if (::FlushFileBuffers(handle.Get()) == 0) {
    const DWORD error = ::GetLastError();
    handle.Release();
    ThrowError(error);
  }
  if (!handle.Release()) ThrowLastError();
}

class WindowsInputFile final : public BufferedInputFile {
 public:
  explicit WindowsInputFile(HANDLE handle) : handle_(handle) {}

  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handle_.Get(), &size) == 0) ThrowLastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  std::uint64_t SizeWhenOpened() const override { return size_when_opened_; }
  // Asked once at the open, so that the end test, and the test for a file
  // cut short, know the size from the first record on, as on POSIX.
  void LearnSize() { size_when_opened_ = Size(); }

  void Close() override {
    if (!handle_.Release()) ThrowLastError();
  }

 private:
  std::size_t ReadBlock(std::span<char> block) override {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(block.size(), kMaxTransfer));
    if (::ReadFile(handle_.Get(), block.data(), wanted, &got, nullptr) == 0) ThrowLastError();
    return got;
  }

  Handle handle_;
  std::uint64_t size_when_opened_ = 0;
};

class WindowsOutputFile final : public BufferedOutputFile<OutputFile> {
 public:
  WindowsOutputFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  const std::string& Path() const override { return path_; }

  void Close() override {
    if (!handle_.IsOpen()) return;
    try {
      Flush();
    } catch (...) {
      handle_.Release();
      throw;
    }
    SyncAndClose(handle_);
  }

 private:
  void WriteBlock(std::string_view bytes) override { WriteAllTo(handle_.Get(), bytes); }

  Handle handle_;
  std::string path_;
};

// Deleted by the system when its handle closes, however the process ends.
class WindowsScratchFile final : public BufferedOutputFile<ScratchFile> {
 public:
  explicit WindowsScratchFile(HANDLE handle) : handle_(handle) {}

  const std::string& Path() const override { return path_; }
  // The handle stays open: the bytes are read back until the file goes.
  void Close() override { Flush(); }

  std::uint64_t Size() override {
    Flush();
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handle_.Get(), &size) == 0) ThrowLastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) override {
    Flush();
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), kMaxTransfer));
    if (::ReadFile(handle_.Get(), buffer.data(), wanted, &got, &at) == 0) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
      ThrowLastError();
    }
    return got;
  }

 private:
  void WriteBlock(std::string_view bytes) override { WriteAllTo(handle_.Get(), bytes); }

  Handle handle_;
  const std::string path_;  // empty: the file has no name of the caller's
};

// Runs are kept apart by a named mutex per directory, named for the
// volume and file index of the directory itself, so that every path to it
// names the same mutex and no file is left behind. The system releases it
// when its owner ends, however it ends (WAIT_ABANDONED then hands it on).
// A mutex may be taken again by the thread that owns it, so a second lock
// of the same directory by one run does not wait for itself.
class MutexDirectoryLock final : public DirectoryLock {
 public:
  explicit MutexDirectoryLock(HANDLE mutex) : mutex_(mutex) {}
  ~MutexDirectoryLock() override {
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
  MutexDirectoryLock(const MutexDirectoryLock&) = delete;
  MutexDirectoryLock& operator=(const MutexDirectoryLock&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

WindowsFileSystem::WindowsFileSystem(const std::filesystem::path& root) {
  std::wstring full = FullPath(root.empty() ? std::wstring(L".") : root.wstring());
  // "C:\" keeps its separator only until paths are joined to it.
  while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  root_ = std::move(full);
  const DWORD attributes = ::GetFileAttributesW(WithLongPathPrefix(root_ + L"\\").c_str());
  // A missing root, or a file in its place, is a path that leads nowhere.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_DIRECTORY) {
      throw EInOutError(io_error::kInvalidFilename);
    }
    ThrowError(error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) throw EInOutError(io_error::kInvalidFilename);
}

std::wstring WindowsFileSystem::NativePath(const std::string& path) const {
  std::wstring native = IsAbsolute(path) ? WidePath(path) : root_ + L'\\' + WidePath(path);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  return WithLongPathPrefix(FullPath(native));
}

std::unique_ptr<InputFile> WindowsFileSystem::OpenForReading(const std::string& path) {
  // A directory does not open this way (no FILE_FLAG_BACKUP_SEMANTICS): it
  // fails with "access denied", code 5.
  const HANDLE opened = ::CreateFileW(NativePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) ThrowLastError();
  auto file = std::make_unique<WindowsInputFile>(opened);
  // A console, pipe or device has no size the end-of-file test could trust.
  if (::GetFileType(opened) != FILE_TYPE_DISK) throw EInOutError(io_error::kNotRegularFile);
  file->LearnSize();
  return file;
}

std::string WindowsFileSystem::ResolveUnit(const std::string& path) {
  const std::wstring native = NativePath(path);
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return path;  // a new file
    ThrowLastError();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  // A symbolic link (or junction): the file it ends at, as the system
  // resolves it through every further link.
  Handle target(::CreateFileW(native.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.IsOpen()) ThrowLastError();
  std::wstring final_path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < kMaxLinksFollowed; ++attempt) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        target.Get(), final_path.data(), static_cast<DWORD>(final_path.size()), VOLUME_NAME_DOS);
    if (length == 0) ThrowLastError();
    if (length < final_path.size()) {
      final_path.resize(length);
      if (final_path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        final_path = L"\\\\" + final_path.substr(8);
      } else if (final_path.rfind(L"\\\\?\\", 0) == 0) {
        final_path = final_path.substr(4);
      }
      return Narrow(final_path);
    }
    final_path.resize(length);
  }
  ThrowError(ERROR_FILENAME_EXCED_RANGE);
}

Replaceability WindowsFileSystem::CheckReplaceable(const std::string& path) {
  const std::wstring native = NativePath(path);
  // The attributes of the name itself: a symbolic link is not followed.
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing file is fine; a missing directory is ERROR_PATH_NOT_FOUND.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return Replaceability::ByRename;
    ThrowLastError();
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    throw EInOutError(io_error::kAccessDenied);
  }
  // Access rights, or another program holding the file without sharing:
  // whatever refuses an open for writing refuses the replacement too.
  Handle probe = OpenExistingForWriting(native);
  return Replaceability::ByRename;
}

namespace {

// What a handle's file is, as StatName tells it of a name.
NameStatus StatusOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) ThrowLastError();
  NameStatus name;
  name.exists = true;
  name.regular = (information.dwFileAttributes &
                  (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  // Files carry no owner that this layer compares: every one counts as
  // this user's, as the directory's access rights decide who may write.
  name.owned = true;
  name.links = information.nNumberOfLinks;
  name.device = information.dwVolumeSerialNumber;
  name.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return name;
}

// Throws 5 unless the file open as `handle` is the one judged.
void RequireJudged(HANDLE handle, const NameStatus& judged) {
  if (!SameJudgedFile(judged, StatusOfHandle(handle))) throw EInOutError(io_error::kAccessDenied);
}

}  // namespace

NameStatus WindowsFileSystem::StatName(const std::string& path) {
  const std::wstring native = path.empty() ? WithLongPathPrefix(root_ + L"\\") : NativePath(path);
  // FILE_FLAG_OPEN_REPARSE_POINT: the name itself, not what a link names.
  Handle handle(::CreateFileW(
      native.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.IsOpen()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return NameStatus{};
    ThrowError(error);
  }
  return StatusOfHandle(handle.Get());
}

std::unique_ptr<DirectoryLock> WindowsFileSystem::LockDirectory(const std::string& directory,
                                                                const LockWait& wait) {
  const std::wstring path =
      directory.empty() ? WithLongPathPrefix(root_ + L"\\") : NativePath(directory);
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
  BY_HANDLE_FILE_INFORMATION identity{};
  const BOOL known = ::GetFileInformationByHandle(handle, &identity);
  const DWORD identity_error = ::GetLastError();
  ::CloseHandle(handle);
  if (!known) ThrowError(identity_error);

  wchar_t name[64];
  static_cast<void>(std::swprintf(name, sizeof name / sizeof name[0],
                                  L"Local\\keldo-converter-%08lx-%08lx%08lx",
                                  static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                                  static_cast<unsigned long>(identity.nFileIndexHigh),
                                  static_cast<unsigned long>(identity.nFileIndexLow)));
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) ThrowLastError();
  DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT) {
    // A tenth of a second at a time, so the caller can give up and the
    // limit holds; the mutex does not tell its holder.
    const auto give_up = [&](std::string message) {
      ::CloseHandle(mutex);
      throw ELockNotGranted(std::move(message));
    };
    if (wait.limit_ms == 0) give_up(LockHeldTooLongMessage(0, 0));
    if (wait.on_wait) wait.on_wait(directory, 0);
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
      if (wait.keep_waiting && !wait.keep_waiting()) give_up(kLockWaitGivenUp);
      waited = ::WaitForSingleObject(mutex, 100);
      if (waited != WAIT_TIMEOUT) break;
      if (::GetTickCount64() - start >= wait.limit_ms) {
        give_up(LockHeldTooLongMessage(0, wait.limit_ms));
      }
    }
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(mutex);
    ThrowError(error);
  }
  try {
    return std::make_unique<MutexDirectoryLock>(mutex);
  } catch (...) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    throw;
  }
}

std::vector<std::string> WindowsFileSystem::ListDirectory(const std::string& directory) {
  const std::wstring pattern =
      (directory.empty() ? WithLongPathPrefix(root_) : NativePath(directory)) + L"\\*";
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    ThrowLastError();
  }
  struct Closer {
    HANDLE search;
    ~Closer() { ::FindClose(search); }
  } closer{search};
  do {
    const std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (::FindNextFileW(search, &entry) != 0);
  if (::GetLastError() != ERROR_NO_MORE_FILES) ThrowLastError();
  return names;
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateExclusive(const std::string& path,
                                                               const std::string& /*like*/) {
  // CREATE_NEW fails on any existing name, a symbolic link included; share
  // mode 0: no one else opens the file while it is written.
  const HANDLE handle =
      ::CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    IsHiddenName(path) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED) throw ENewNameRefused(io_error::kAccessDenied);
    ThrowError(error);
  }
  return std::make_unique<WindowsOutputFile>(handle, path);
}

// The file takes the hidden attribute of its new name. A file that comes
// into view is shown before the rename, so that no unit is ever left
// hidden; one that goes out of view is hidden after it, at best effort: a
// failure there leaves a visible dot name, and the rename stands.
void WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::wstring source = NativePath(from);
  const std::wstring target = NativePath(to);
  const bool hide = IsHiddenName(to);
  if (!hide && IsHiddenName(from) && !SetHidden(source, false)) ThrowLastError();
  if (::MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    ThrowLastError();
  }
  if (hide && !IsHiddenName(from)) static_cast<void>(SetHidden(target, true));
}

void WindowsFileSystem::MakeBackup(const std::string& path, const std::string& backup,
                                   const NameStatus& judged) {
  if (!SameJudgedFile(judged, StatName(path))) {
    if (!judged.exists) ThrowError(ERROR_FILE_NOT_FOUND);
    throw EInOutError(io_error::kAccessDenied);
  }
  const std::wstring existing = NativePath(path);
  const std::wstring second = NativePath(backup);
  if (::CreateHardLinkW(second.c_str(), existing.c_str(), nullptr) != 0) return;
  const DWORD error = ::GetLastError();
  // FAT and exFAT volumes, and some shares, have no hard links.
  if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED) ThrowError(error);
  if (::CopyFileW(existing.c_str(), second.c_str(), TRUE) == 0) ThrowLastError();
  // A second name shares the unit's attributes; a copy is a file of its own.
  if (IsHiddenName(backup)) static_cast<void>(SetHidden(second, true));
  Handle copy = OpenExistingForWriting(second);
  SyncAndClose(copy);
}

void WindowsFileSystem::Remove(const std::string& path) {
  if (::DeleteFileW(NativePath(path).c_str()) == 0) ThrowLastError();
}

std::unique_ptr<ScratchFile> WindowsFileSystem::CreateScratch() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) ThrowLastError();
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const std::wstring name = std::wstring(directory, length) + L"keldo-scratch-" + RandomHex();
    const HANDLE handle =
        ::CreateFileW(WithLongPathPrefix(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::make_unique<WindowsScratchFile>(handle);
    if (::GetLastError() != ERROR_FILE_EXISTS) ThrowLastError();
  }
  ThrowError(ERROR_FILE_EXISTS);
}

void WindowsFileSystem::ReserveSpace(const std::string& path, std::uint64_t size,
                                     const NameStatus& judged) {
  Handle file = OpenExistingForWriting(NativePath(path));
  RequireJudged(file.Get(), judged);
  LARGE_INTEGER current{};
  if (::GetFileSizeEx(file.Get(), &current) == 0) ThrowLastError();
  // Only ever more: an allocation below the file's end would cut it.
  if (size <= static_cast<std::uint64_t>(current.QuadPart)) return;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  if (::SetFileInformationByHandle(file.Get(), FileAllocationInfo, &allocation,
                                   sizeof allocation) == 0) {
    const DWORD error = ::GetLastError();
    // A file system (or wine) that cannot reserve leaves a full disk to
    // show itself while the bytes are copied.
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED) {
      ThrowError(error);
    }
  }
}

void WindowsFileSystem::CopyOver(ScratchFile& scratch, const std::string& path,
                                 const NameStatus& judged) {
  Handle file = OpenExistingForWriting(NativePath(path));
  RequireJudged(file.Get(), judged);
  std::string block(kCopyBlockBytes, '\0');
  std::uint64_t offset = 0;
  while (const std::size_t got = scratch.ReadAt(offset, block)) {
    WriteAllTo(file.Get(), std::string_view(block.data(), got));
    offset += got;
  }
  if (::SetEndOfFile(file.Get()) == 0) ThrowLastError();
  SyncAndClose(file);
}

void WindowsFileSystem::SyncDirectory(const std::string& directory) {
  // Renames are written through already (MOVEFILE_WRITE_THROUGH), and NTFS
  // journals its directory entries: nothing to flush, only to find.
  const DWORD attributes =
      ::GetFileAttributesW(directory.empty() ? WithLongPathPrefix(root_ + L"\\").c_str()
                                             : NativePath(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
}

}  // namespace keldo
