#include "keldo/io/windows_file_system.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "keldo/errors.hpp"
#include "keldo/io/buffered_file.hpp"
#include "keldo/io/file_names.hpp"

namespace keldo {

namespace {

constexpr int kUniqueNameAttempts = 32;
// The most one ReadFile or WriteFile call is asked to move.
constexpr DWORD kMaxTransfer = DWORD{1} << 30;

[[noreturn]] void ThrowLastError() {
  throw EInOutError(static_cast<int>(::GetLastError()));
}

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw EInOutError(ERROR_FILENAME_EXCED_RANGE);
  }
  const int length = static_cast<int>(text.size());
  const int wide_length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide_length <= 0) ThrowLastError();
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            wide_length) != wide_length) {
    ThrowLastError();
  }
  return wide;
}

// `path` with the prefix that lifts the MAX_PATH limit when it needs one.
std::wstring WithLongPathPrefix(std::wstring path) {
  if (path.size() < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// Closes the handle on every path.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Release(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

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

class WindowsInputFile final : public BufferedInputFile {
 public:
  explicit WindowsInputFile(HANDLE handle) : handle_(handle) {}

  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handle_.Get(), &size) == 0) ThrowLastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  void Close() override {
    if (!handle_.Release()) ThrowLastError();
  }

 private:
  std::size_t ReadBlock(std::span<char> block) override {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(block.size(), kMaxTransfer));
    if (::ReadFile(handle_.Get(), block.data(), wanted, &got, nullptr) == 0) {
      // A pipe whose writer has gone reads as its end, as on POSIX.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
      ThrowLastError();
    }
    return got;
  }

  Handle handle_;
};

class WindowsOutputFile final : public BufferedOutputFile {
 public:
  WindowsOutputFile(HANDLE handle, std::string path)
      : BufferedOutputFile(std::move(path)), handle_(handle) {}

  void Close() override {
    if (!handle_.IsOpen()) return;
    try {
      Flush();
    } catch (...) {
      handle_.Release();
      throw;
    }
    if (!handle_.Release()) ThrowLastError();
  }

 private:
  void WriteAll(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD put = 0;
      const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kMaxTransfer));
      if (::WriteFile(handle_.Get(), bytes.data(), wanted, &put, nullptr) == 0) ThrowLastError();
      bytes.remove_prefix(put);
    }
  }

  Handle handle_;
};

}  // namespace

WindowsFileSystem::WindowsFileSystem(const std::filesystem::path& root) {
  const std::wstring given = root.empty() ? std::wstring(L".") : root.wstring();
  const DWORD needed = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0) ThrowLastError();
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) ThrowLastError();
  full.resize(length);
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
    throw EInOutError(static_cast<int>(error));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) throw EInOutError(io_error::kInvalidFilename);
}

std::wstring WindowsFileSystem::NativePath(const std::string& path) const {
  std::wstring native = root_;
  native += L'\\';
  native += Widen(path);
  std::replace(native.begin() + static_cast<std::ptrdiff_t>(root_.size()), native.end(), L'/',
               L'\\');
  return WithLongPathPrefix(std::move(native));
}

std::unique_ptr<InputFile> WindowsFileSystem::OpenForReading(const std::string& path) {
  // A directory does not open this way (no FILE_FLAG_BACKUP_SEMANTICS): it
  // fails with "access denied", code 5.
  const HANDLE handle = ::CreateFileW(NativePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
  return std::make_unique<WindowsInputFile>(handle);
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateTemporary(const std::string& replaces) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string name = UniqueNameNear(replaces, ".tmp");
    // CREATE_NEW fails on any existing name, a symbolic link included; share
    // mode 0: no one else opens the temporary while it is written.
    const HANDLE handle = ::CreateFileW(NativePath(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::make_unique<WindowsOutputFile>(handle, std::move(name));
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw EInOutError(static_cast<int>(error));
    }
  }
  throw EInOutError(ERROR_FILE_EXISTS);
}

void WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    ThrowLastError();
  }
}

std::string WindowsFileSystem::LinkToNewName(const std::string& path) {
  const std::wstring existing = NativePath(path);
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string name = UniqueNameNear(path, ".bak");
    if (::CreateHardLinkW(NativePath(name).c_str(), existing.c_str(), nullptr) != 0) return name;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      throw EInOutError(static_cast<int>(error));
    }
  }
  throw EInOutError(ERROR_FILE_EXISTS);
}

void WindowsFileSystem::Remove(const std::string& path) {
  if (::DeleteFileW(NativePath(path).c_str()) == 0) ThrowLastError();
}

void WindowsFileSystem::CheckReplaceable(const std::string& path) {
  // The attributes of the name itself: a symbolic link is not followed.
  const DWORD attributes = ::GetFileAttributesW(NativePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing file is fine; a missing directory is ERROR_PATH_NOT_FOUND.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return;
    ThrowLastError();
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    throw EInOutError(io_error::kAccessDenied);
  }
}

}  // namespace keldo
