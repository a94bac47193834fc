/*
 * Picks the file system class at compile time, so callers hold only the FileSystem interface, and
 * builds paths from UTF-8 text.
 */
#include "keldo/io/make_file_system.hpp"

#include <string>

#ifdef _WIN32
#include "keldo/io/windows_file_system.hpp"
#else
#include "keldo/io/posix_file_system.hpp"
#endif

namespace keldo {

std::unique_ptr<FileSystem> MakeFileSystem(const std::filesystem::path& root) {
#ifdef _WIN32
  return std::make_unique<WindowsFileSystem>(root);
#else
  return std::make_unique<PosixFileSystem>(root);
#endif
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // Copying each byte into a char8_t string makes the path constructor decode UTF-8; "é" is still
  // two units here.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace keldo
