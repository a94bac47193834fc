/*
 * Rewrites a command line so that a root process can run it under user and group 65534, and hands
 * folder trees over to that id. AsOrdinaryUser passes each argument that is an absolute path to a
 * regular file of the project's trees through one process-wide ReadableCopies, then puts setpriv
 * in front. GiveToNobody changes owners in place. Both rely on CheckFoldersAboveOpen, which throws
 * when others lack search permission on a folder along the way.
 */
#include "support/ordinary_user.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace keldo::testing {
namespace {

namespace fs = std::filesystem;

// Fails unless every folder above `path` lets other users pass.
void CheckFoldersAboveOpen(const fs::path& path) {
  for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
      throw std::runtime_error("an ordinary user cannot reach " + path.string() + ": " +
                               folder.string() + " is closed to other users");
    }
    // The root is its own parent, so the walk would never end without this stop; a relative path
    // ends at an empty parent instead.
    if (folder == folder.root_path()) break;
  }
}

// Whether `path` lies in the build or the source tree of this project.
bool InProjectTrees(const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  for (const char* tree : {KELDO_BUILD_TREE, KELDO_SOURCE_TREE}) {
    // The comparison is by text alone: against /w/src, /w/src/a.sh gives a.sh (inside), while /w/b
    // gives ../b (outside).
    const fs::path inside = normal.lexically_relative(fs::path(tree).lexically_normal());
    if (!inside.empty() && *inside.begin() != "..") return true;
  }
  return false;
}

// Copies of files that every user may read (programs keep their execute
// bits), each under its own file name in a folder of its own, all in one
// folder removed when the process ends.
class ReadableCopies {
 public:
  ReadableCopies() = default;
  ~ReadableCopies() {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  ReadableCopies(const ReadableCopies&) = delete;
  ReadableCopies& operator=(const ReadableCopies&) = delete;

  std::string Of(const fs::path& file) {
    // Held through the copying too, so that two threads asking for one file share one copy and no
    // folder number is used twice.
    const std::lock_guard<std::mutex> hold(mutex_);
    const auto known = copies_.find(file.string());
    if (known != copies_.end()) return known->second;
    if (directory_.empty()) {
      std::string name = (fs::temp_directory_path() / "keldo-ordinary-user-XXXXXX").string();
      if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      directory_ = name;
      // mkdtemp creates the folder with mode 0700, which would shut other users out.
      fs::permissions(directory_, fs::perms(0755));
      CheckFoldersAboveOpen(directory_);
    }
    // Entries are never removed, so the count is the next free number: 0, then 1. Separate folders
    // let two files of the same name coexist.
    const fs::path folder = directory_ / std::to_string(copies_.size());
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    const fs::path copy = folder / file.filename();
    fs::copy_file(file, copy);
    const bool program =
        (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
    fs::permissions(copy, fs::perms(program ? 0755 : 0644));
    return copies_.emplace(file.string(), copy.string()).first->second;
  }

 private:
  std::mutex mutex_;
  fs::path directory_;
  std::map<std::string, std::string> copies_;
};

}  // namespace

std::vector<std::string> AsOrdinaryUser(std::vector<std::string> argv) {
  if (::geteuid() != 0) return argv;
  static ReadableCopies copies;
  for (std::string& argument : argv) {
    const fs::path path(argument);
    if (!path.is_absolute() || !InProjectTrees(path)) continue;
    if (fs::is_regular_file(path)) {
      argument = copies.Of(path);
    } else if (fs::exists(path)) {
      throw std::runtime_error("an ordinary user may not be handed " + argument +
                               " of this project's trees");
    }
  }
  // The "--" ends setpriv's own options, so that those of the command reach the command.
  std::vector<std::string> wrapped = {"setpriv", "--reuid=" + std::to_string(kNobody),
                                      "--regid=" + std::to_string(kNobody), "--clear-groups", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

bool GiveToNobody(const fs::path& root) {
  CheckFoldersAboveOpen(root);
  // lchown changes a symbolic link itself, so a link's target outside the tree keeps its owner.
  if (::lchown(root.c_str(), kNobody, kNobody) != 0) return false;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
  }
  return true;
}

}  // namespace keldo::testing
