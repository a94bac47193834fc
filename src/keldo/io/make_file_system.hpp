// MakeFileSystem: the real file system of the platform the program runs on
// (WindowsFileSystem on Windows, PosixFileSystem elsewhere), rooted at one
// directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "keldo/io/file_system.hpp"

namespace keldo {

// Throws EInOutError when `root` cannot be used as a directory.
std::unique_ptr<FileSystem> MakeFileSystem(const std::filesystem::path& root);

// The path named by the UTF-8 text `utf8`, on every platform (a plain
// std::string would be read in the Windows ANSI code page).
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace keldo
