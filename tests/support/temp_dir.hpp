// TempDir: a new, uniquely named directory under the system's temporary
// directory, removed with everything in it when the object goes.
//
// Tests use it so that they never depend on the current directory and never
// see each other's files, also when ctest runs them in parallel.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

namespace keldo::testing {

class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, created only where nothing has it yet.
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 32 && path_.empty(); ++attempt) {
      const auto candidate =
          std::filesystem::temp_directory_path() / ("keldo-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary directory");
#else
    std::string name = (std::filesystem::temp_directory_path() / "keldo-test-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = name;
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

// Every name under `root`, relative, with a "/" after directories: shows a
// file left behind or lost.
inline std::set<std::string> Listing(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.insert(std::filesystem::relative(entry.path(), root).string() +
                 (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  }
  return names;
}

}  // namespace keldo::testing
