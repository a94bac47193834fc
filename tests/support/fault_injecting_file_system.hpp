// FaultInjectingFileSystem: a FileSystem that wraps another, counts every
// call of the layer and can make one chosen call fail.
//
// Every call counts, numbered from 1 in the order made: on the file system
// Open (OpenForReading), Create (CreateTemporary), Rename, Link
// (LinkToNewName), Remove, Check (CheckReplaceable); on an input file Read,
// Size, Position, Close; on an output file Write, Flush, Close. Calls() lists
// them with the path concerned.
//
// FailCall(n, kind) makes call number n fail:
// - MissingFile, AccessDenied, DiskFull, ReadError: the call is not made
//   and throws EInOutError 2, 5, 112 or 1117 instead;
// - FailingClose: a Close is made first (so it still releases the file)
//   and then throws EInOutError 1117; on any other call it does nothing;
// - ShortRead: a Read delivers only half the bytes asked for (rounded
//   down) and leaves the position after them; on any other call it does
//   nothing.
// Fired() tells whether the fault was met. A fault sweep runs an operation
// once to learn CallCount(), then again for each n and each kind.
//
// OpenFiles() lists the paths of the files open now: a file counts as open
// from its open or create until its Close (failing or not) or destruction.
// Destroyed() counts files released by destruction without a Close.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"

namespace keldo::testing {

enum class FileOperation {
  Open, Read, Size, Position, Close, Create, Write, Flush, Rename, Link, Remove, Check
};

enum class FaultKind { MissingFile, AccessDenied, DiskFull, ReadError, ShortRead, FailingClose };

inline constexpr FaultKind kAllFaultKinds[] = {
    FaultKind::MissingFile, FaultKind::AccessDenied, FaultKind::DiskFull,
    FaultKind::ReadError,   FaultKind::ShortRead,    FaultKind::FailingClose};

inline const char* FileOperationName(FileOperation operation) {
  static constexpr const char* kNames[] = {"Open",  "Read",  "Size",   "Position",
                                           "Close", "Create", "Write", "Flush",
                                           "Rename", "Link",  "Remove", "Check"};
  return kNames[static_cast<std::size_t>(operation)];
}

inline const char* FaultKindName(FaultKind kind) {
  static constexpr const char* kNames[] = {"MissingFile", "AccessDenied", "DiskFull",
                                           "ReadError",   "ShortRead",    "FailingClose"};
  return kNames[static_cast<std::size_t>(kind)];
}

// The EInOutError code a fault throws; 0 for ShortRead, which throws none.
inline int FaultErrorCode(FaultKind kind) {
  switch (kind) {
    case FaultKind::MissingFile: return io_error::kFileNotFound;
    case FaultKind::AccessDenied: return io_error::kAccessDenied;
    case FaultKind::DiskFull: return io_error::kDiskFullSystem;
    case FaultKind::ReadError:
    case FaultKind::FailingClose: return 1117;
    case FaultKind::ShortRead: return 0;
  }
  return 0;
}

struct FileCall {
  int number;
  FileOperation operation;
  std::string path;
};

class FaultInjectingFileSystem final : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Call number `n` (from 1) fails with `kind`; 0 turns faults off.
  void FailCall(int n, FaultKind kind) {
    fail_at_ = n;
    kind_ = kind;
    fired_ = false;
  }

  int CallCount() const { return static_cast<int>(calls_.size()); }
  const std::vector<FileCall>& Calls() const { return calls_; }
  bool Fired() const { return fired_; }
  int Destroyed() const { return destroyed_; }

  std::vector<std::string> OpenFiles() const {
    std::vector<std::string> paths;
    for (const auto& [id, path] : open_) paths.push_back(path);
    return paths;
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const Fault fault = Enter(FileOperation::Open, path);
    auto inner = inner_.OpenForReading(path);
    fault.After();
    return std::make_unique<Input>(*this, std::move(inner), path);
  }

  std::unique_ptr<OutputFile> CreateTemporary(const std::string& replaces) override {
    const Fault fault = Enter(FileOperation::Create, replaces);
    auto inner = inner_.CreateTemporary(replaces);
    const std::string path = inner->Path();
    auto output = std::make_unique<Output>(*this, std::move(inner), path);
    fault.After();
    return output;
  }

  void Rename(const std::string& from, const std::string& to) override {
    const Fault fault = Enter(FileOperation::Rename, from + " -> " + to);
    inner_.Rename(from, to);
    fault.After();
  }

  std::string LinkToNewName(const std::string& path) override {
    const Fault fault = Enter(FileOperation::Link, path);
    std::string name = inner_.LinkToNewName(path);
    fault.After();
    return name;
  }

  void Remove(const std::string& path) override {
    const Fault fault = Enter(FileOperation::Remove, path);
    inner_.Remove(path);
    fault.After();
  }

  void CheckReplaceable(const std::string& path) override {
    const Fault fault = Enter(FileOperation::Check, path);
    inner_.CheckReplaceable(path);
    fault.After();
  }

 private:
  // What the current call must do besides its own work.
  struct Fault {
    int after_code = 0;   // thrown after the call (FailingClose)
    bool short_read = false;
    void After() const {
      if (after_code != 0) throw EInOutError(after_code);
    }
  };

  Fault Enter(FileOperation operation, const std::string& path) {
    const int number = CallCount() + 1;
    calls_.push_back({number, operation, path});
    Fault fault;
    if (number != fail_at_) return fault;
    fired_ = true;
    switch (kind_) {
      case FaultKind::ShortRead:
        fault.short_read = operation == FileOperation::Read;
        return fault;
      case FaultKind::FailingClose:
        if (operation == FileOperation::Close) fault.after_code = FaultErrorCode(kind_);
        return fault;
      default:
        throw EInOutError(FaultErrorCode(kind_));
    }
  }

  // Keeps the open-file record of one wrapped file.
  class Tracked {
   public:
    Tracked(FaultInjectingFileSystem& owner, std::string path)
        : owner_(owner), id_(++owner.next_id_) {
      owner_.open_.emplace_back(id_, std::move(path));
    }
    ~Tracked() {
      if (Release()) ++owner_.destroyed_;
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    // Drops the record; true when it was still there.
    bool Release() {
      auto& open = owner_.open_;
      for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->first == id_) {
          open.erase(it);
          return true;
        }
      }
      return false;
    }

   protected:
    FaultInjectingFileSystem& owner_;

   private:
    int id_;
  };

  class Input final : public InputFile, Tracked {
   public:
    Input(FaultInjectingFileSystem& owner, std::unique_ptr<InputFile> inner, std::string path)
        : Tracked(owner, path), inner_(std::move(inner)), path_(std::move(path)) {}

    std::size_t Read(std::span<char> buffer) override {
      const Fault fault = owner_.Enter(FileOperation::Read, path_);
      const std::size_t got =
          inner_->Read(fault.short_read ? buffer.first(buffer.size() / 2) : buffer);
      fault.After();
      return got;
    }
    std::uint64_t Size() override {
      const Fault fault = owner_.Enter(FileOperation::Size, path_);
      const std::uint64_t size = inner_->Size();
      fault.After();
      return size;
    }
    std::uint64_t Position() override {
      const Fault fault = owner_.Enter(FileOperation::Position, path_);
      const std::uint64_t position = inner_->Position();
      fault.After();
      return position;
    }
    void Close() override {
      const Fault fault = owner_.Enter(FileOperation::Close, path_);
      Release();
      inner_->Close();
      fault.After();
    }

   private:
    std::unique_ptr<InputFile> inner_;
    std::string path_;
  };

  class Output final : public OutputFile, Tracked {
   public:
    Output(FaultInjectingFileSystem& owner, std::unique_ptr<OutputFile> inner, std::string path)
        : Tracked(owner, path), inner_(std::move(inner)), path_(std::move(path)) {}

    const std::string& Path() const override { return path_; }
    void Write(std::string_view bytes) override {
      const Fault fault = owner_.Enter(FileOperation::Write, path_);
      inner_->Write(bytes);
      fault.After();
    }
    void Flush() override {
      const Fault fault = owner_.Enter(FileOperation::Flush, path_);
      inner_->Flush();
      fault.After();
    }
    void Close() override {
      const Fault fault = owner_.Enter(FileOperation::Close, path_);
      Release();
      inner_->Close();
      fault.After();
    }

   private:
    std::unique_ptr<OutputFile> inner_;
    std::string path_;
  };

  FileSystem& inner_;
  std::vector<FileCall> calls_;
  std::vector<std::pair<int, std::string>> open_;
  int next_id_ = 0;
  int fail_at_ = 0;
  FaultKind kind_ = FaultKind::ReadError;
  bool fired_ = false;
  int destroyed_ = 0;
};

}  // namespace keldo::testing
