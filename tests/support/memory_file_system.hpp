// MemoryFileSystem: a FileSystem held wholly in memory, with the semantics
// of PosixFileSystem, so that whole conversion runs can be repeated
// thousands of times (fault sweeps, fuzzing) without touching a disk.
//
// What it keeps, and what the FileSystem contract asks of it:
// - files are byte strings under "/"-separated paths; directories exist
//   only where added, the root ("") always;
// - a failure throws EInOutError: 2 for a missing file, 3 when a directory
//   on the path is missing, 5 for a directory in place of a file or a file
//   marked read-only where it would be replaced;
// - an open input file shares its bytes with the file system (it sees a
//   file that grows), an output file writes through a buffer that reaches
//   the file on Close and is lost when the file is destroyed
//   unclosed;
// - Rename replaces its target in one step and, like rename(2), does
//   nothing when both names are one file; MakeBackup adds a second name of
//   the same file, as a hard link does;
// - there are no symbolic links (ResolveUnit gives the path itself), locks
//   are granted at once, and SyncDirectory has nothing to do; a file is
//   this user's unless put by PutForeignFile.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"

namespace keldo::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // The error of an exclusive creation over an existing name, as the
  // POSIX layer reports EEXIST.
  static constexpr int kFileExists = 17;

  MemoryFileSystem() { directories_.insert(""); }

  // Adds `path` and every directory above it.
  void AddDirectory(const std::string& path) {
    std::string directory;
    for (const char c : path + "/") {
      if (c == '/') directories_.insert(directory);
      directory += c;
    }
  }

  // Creates or replaces the file `path` (adding its directories).
  void PutFile(const std::string& path, std::string bytes, bool read_only = false) {
    AddDirectory(DirectoryOf(path));
    files_[path] = std::make_shared<Node>(Node{std::move(bytes), read_only});
  }

  std::optional<std::string> FileBytes(const std::string& path) const {
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second->bytes;
  }

  void RemoveFile(const std::string& path) { files_.erase(path); }

  // Every file, sorted by path.
  std::vector<std::string> FilePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, node] : files_) paths.push_back(path);
    return paths;
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    if (directories_.count(path) != 0) throw EInOutError(io_error::kAccessDenied);
    return std::make_unique<Input>(Find(path));
  }

  std::string ResolveUnit(const std::string& path) override { return path; }

  std::unique_ptr<DirectoryLock> LockDirectory(const std::string& directory,
                                               const LockWait&) override {
    RequireDirectory(directory + "x");
    return std::make_unique<DirectoryLock>();
  }

  // Every file is regular and owned by this user but those marked by
  // PutForeignFile; the inode of a file is its node, of a directory its path.
  NameStatus StatName(const std::string& path) override {
    NameStatus name;
    std::string bare = path;
    if (!bare.empty() && bare.back() == '/') bare.pop_back();
    if (directories_.count(bare) != 0) {
      name.exists = true;
      name.owned = true;
      name.links = 1;
      name.device = 1;
      name.inode = std::hash<std::string>{}(bare) | 1;
      return name;
    }
    const auto it = files_.find(path);
    if (it == files_.end()) return name;
    name.exists = true;
    name.regular = true;
    name.owned = !it->second->foreign;
    name.links = static_cast<std::uint64_t>(
        std::count_if(files_.begin(), files_.end(),
                      [&](const auto& entry) { return entry.second == it->second; }));
    name.device = 1;
    name.inode = reinterpret_cast<std::uintptr_t>(it->second.get());
    return name;
  }

  // Puts the file `path` as another user's: StatName says it is not owned.
  void PutForeignFile(const std::string& path, std::string bytes) {
    PutFile(path, std::move(bytes));
    files_[path]->foreign = true;
  }

  std::vector<std::string> ListDirectory(const std::string& directory) override {
    std::string bare = directory;
    if (!bare.empty() && bare.back() == '/') bare.pop_back();
    if (directories_.count(bare) == 0) throw EInOutError(io_error::kInvalidFilename);
    std::vector<std::string> names;
    for (const auto& [path, node] : files_) {
      if (DirectoryOf(path) == bare)
        names.push_back(path.substr(bare.empty() ? 0 : bare.size() + 1));
    }
    for (const std::string& sub : directories_) {
      if (!sub.empty() && DirectoryOf(sub) == bare) {
        names.push_back(sub.substr(bare.empty() ? 0 : bare.size() + 1));
      }
    }
    return names;
  }

  // Whether CreateExclusive is refused (5), as in a directory that takes
  // no new files.
  void RefuseNewFiles(bool refuse) { refuse_new_files_ = refuse; }
  // Existing files may then be written only in place, as in a sticky
  // directory of another owner (CheckReplaceable says InPlaceOnly).
  void OnlyInPlace(bool only) { only_in_place_ = only; }

  std::unique_ptr<OutputFile> CreateExclusive(const std::string& path,
                                              const std::string&) override {
    RequireDirectory(path);
    if (refuse_new_files_) throw ENewNameRefused(io_error::kAccessDenied);
    if (files_.count(path) != 0 || directories_.count(path) != 0) {
      throw EInOutError(kFileExists);
    }
    auto node = std::make_shared<Node>();
    files_[path] = node;
    return std::make_unique<Output>(std::move(node), path);
  }

  void Rename(const std::string& from, const std::string& to) override {
    std::shared_ptr<Node> node = Find(from);
    RequireDirectory(to);
    if (directories_.count(to) != 0) throw EInOutError(io_error::kAccessDenied);
    const auto target = files_.find(to);
    if (target != files_.end() && target->second == node) return;
    files_[to] = std::move(node);
    files_.erase(from);
  }

  // No other process changes a name in memory: the judged file is always
  // the one a name holds, so `judged` needs no check here.
  void MakeBackup(const std::string& path, const std::string& backup,
                  const NameStatus& /*judged*/) override {
    std::shared_ptr<Node> node = Find(path);
    if (files_.count(backup) != 0) throw EInOutError(kFileExists);
    files_[backup] = std::move(node);
  }

  void SyncDirectory(const std::string&) override {}

  std::unique_ptr<ScratchFile> CreateScratch() override { return std::make_unique<Scratch>(); }

  void ReserveSpace(const std::string& path, std::uint64_t, const NameStatus&) override {
    Find(path);
  }

  void CopyOver(ScratchFile& scratch, const std::string& path, const NameStatus&) override {
    std::shared_ptr<Node> node = Find(path);
    node->bytes = static_cast<Scratch&>(scratch).bytes;
  }

  void Remove(const std::string& path) override {
    Find(path);
    files_.erase(path);
  }

  Replaceability CheckReplaceable(const std::string& path) override {
    RequireDirectory(path);
    if (directories_.count(path) != 0) throw EInOutError(io_error::kAccessDenied);
    const auto it = files_.find(path);
    if (it != files_.end() && it->second->read_only) {
      throw EInOutError(io_error::kAccessDenied);
    }
    if (only_in_place_ && it != files_.end()) return Replaceability::InPlaceOnly;
    return Replaceability::ByRename;
  }

 private:
  struct Node {
    std::string bytes;
    bool read_only = false;
    bool foreign = false;  // another user's
  };

  class Input final : public InputFile {
   public:
    explicit Input(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    std::size_t Read(std::span<char> buffer) override {
      const std::string& bytes = node_->bytes;
      const std::size_t start = std::min<std::size_t>(position_, bytes.size());
      const std::size_t got = std::min(buffer.size(), bytes.size() - start);
      std::copy_n(bytes.data() + start, got, buffer.data());
      position_ += got;
      return got;
    }
    std::uint64_t Size() override { return node_->bytes.size(); }
    std::uint64_t Position() override { return position_; }
    void Close() override {}

   private:
    std::shared_ptr<Node> node_;
    std::uint64_t position_ = 0;
  };

  // WriteFilled in place at the end of an output's buffer.
  static void FillAtEnd(std::string& buffer, std::size_t size, const OutputFile::Filler& filler) {
    const std::size_t start = buffer.size();
    buffer.resize(start + size);
    filler.Fill(std::span<char>(buffer).subspan(start));
  }

  class Output final : public OutputFile {
   public:
    Output(std::shared_ptr<Node> node, std::string path)
        : node_(std::move(node)), path_(std::move(path)) {}
    const std::string& Path() const override { return path_; }
    void Write(std::string_view bytes) override { buffer_ += bytes; }
    void WriteFilled(std::size_t size, const Filler& filler) override {
      FillAtEnd(buffer_, size, filler);
    }
    void Close() override {
      node_->bytes += buffer_;
      buffer_.clear();
    }

   private:
    std::shared_ptr<Node> node_;
    std::string path_;
    std::string buffer_;
  };

  class Scratch final : public ScratchFile {
   public:
    const std::string& Path() const override { return path_; }
    void Write(std::string_view more) override { buffer_ += more; }
    void WriteFilled(std::size_t size, const Filler& filler) override {
      FillAtEnd(buffer_, size, filler);
    }
    void Close() override {
      bytes += buffer_;
      buffer_.clear();
    }
    std::uint64_t Size() override { return bytes.size() + buffer_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) override {
      const std::size_t start = std::min<std::size_t>(offset, bytes.size());
      const std::size_t got = std::min(buffer.size(), bytes.size() - start);
      std::copy_n(bytes.data() + start, got, buffer.data());
      return got;
    }
    std::string bytes;

   private:
    std::string path_;
    std::string buffer_;
  };

  static std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }

  void RequireDirectory(const std::string& path) const {
    if (directories_.count(DirectoryOf(path)) == 0) {
      throw EInOutError(io_error::kInvalidFilename);
    }
  }

  std::shared_ptr<Node> Find(const std::string& path) const {
    RequireDirectory(path);
    const auto it = files_.find(path);
    if (it == files_.end()) throw EInOutError(io_error::kFileNotFound);
    return it->second;
  }

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> directories_;
  bool refuse_new_files_ = false;
  bool only_in_place_ = false;
};

}  // namespace keldo::testing
