// FaultInjectingFileSystem: a FileSystem that wraps another, counts every
// call of the layer and can make chosen calls fail.
//
// Every call counts, numbered from 1 in the order made: on the file system
// Open (OpenForReading), Resolve (ResolveUnit), Check (CheckReplaceable),
// Lock (LockDirectory), List (ListDirectory), Create (CreateExclusive),
// Rename, Backup (MakeBackup), Remove, Sync (SyncDirectory), Scratch
// (CreateScratch), Reserve (ReserveSpace), CopyOver, Stat (StatName); on an
// input file Read,
// Size, Position, Close; on an output or scratch file Write (WriteFilled
// counts as a Write), Close (a scratch file's Size and ReadAt are not
// counted). Calls() lists them with the path concerned.
//
// FailCall(n, kind) makes call number n fail; FailFrom(n, kind) makes call
// n and every later one fail, so that the cleanup after the first failure
// meets failures too:
// - MissingFile, AccessDenied, DiskFull, ReadError: the call is not made
//   and throws EInOutError 2, 5, 112 or 1117 instead (a Create refused
//   with 5 throws ENewNameRefused, as a directory refusing the name does);
// - FailingClose: a Close is made first (so it still releases the file)
//   and then throws EInOutError 1117; on any other call it does nothing;
// - ShortRead: a Read delivers only half the bytes asked for (rounded
//   down) and leaves the position after them; on any other call it does
//   nothing.
// OnEachCall(hook) calls `hook` at every call, once it is counted and
// before it is made (a test moves names there, as another process would).
// Fired() tells whether a fault was met. A fault sweep runs an operation
// once to learn CallCount(), then again for each n and each kind.
//
// OpenFiles() lists the paths of the files open now: a file counts as open
// from its open or create until its Close (failing or not) or destruction.
// Destroyed() counts files released by destruction without a Close.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"

namespace keldo::testing {

enum class FileOperation {
  Open,
  Read,
  Size,
  Position,
  Close,
  Create,
  Write,
  Rename,
  Backup,
  Remove,
  Check,
  Resolve,
  Lock,
  List,
  Sync,
  Scratch,
  Reserve,
  CopyOver,
  Stat
};

enum class FaultKind { MissingFile, AccessDenied, DiskFull, ReadError, ShortRead, FailingClose };

inline constexpr FaultKind kAllFaultKinds[] = {FaultKind::MissingFile, FaultKind::AccessDenied,
                                               FaultKind::DiskFull,    FaultKind::ReadError,
                                               FaultKind::ShortRead,   FaultKind::FailingClose};

inline const char* FileOperationName(FileOperation operation) {
  static constexpr const char* kNames[] = {"Open",    "Read",    "Size",     "Position", "Close",
                                           "Create",  "Write",   "Rename",   "Backup",   "Remove",
                                           "Check",   "Resolve", "Lock",     "List",     "Sync",
                                           "Scratch", "Reserve", "CopyOver", "Stat"};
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
    case FaultKind::MissingFile:
      return io_error::kFileNotFound;
    case FaultKind::AccessDenied:
      return io_error::kAccessDenied;
    case FaultKind::DiskFull:
      return io_error::kDiskFull;
    case FaultKind::ReadError:
    case FaultKind::FailingClose:
      return 1117;
    case FaultKind::ShortRead:
      return 0;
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
    persistent_ = false;
    kind_ = kind;
    fired_ = false;
  }

  // Call number `n` and every later call fail with `kind`.
  void FailFrom(int n, FaultKind kind) {
    FailCall(n, kind);
    persistent_ = true;
  }

  void OnEachCall(std::function<void(const FileCall&)> hook) { hook_ = std::move(hook); }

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
    return Forward(FileOperation::Open, path, [&](const Fault&) -> std::unique_ptr<InputFile> {
      return std::make_unique<Input>(*this, inner_.OpenForReading(path), path);
    });
  }

  // Counts as an Open.
  std::unique_ptr<InputFile> OpenUnitForReading(const std::string& path) override {
    return Forward(FileOperation::Open, path, [&](const Fault&) -> std::unique_ptr<InputFile> {
      return std::make_unique<Input>(*this, inner_.OpenUnitForReading(path), path);
    });
  }

  std::string ResolveUnit(const std::string& path) override {
    return Forward(FileOperation::Resolve, path,
                   [&](const Fault&) { return inner_.ResolveUnit(path); });
  }

  Replaceability CheckReplaceable(const std::string& path) override {
    return Forward(FileOperation::Check, path,
                   [&](const Fault&) { return inner_.CheckReplaceable(path); });
  }

  std::unique_ptr<DirectoryLock> LockDirectory(const std::string& directory,
                                               const LockWait& wait) override {
    return Forward(FileOperation::Lock, directory,
                   [&](const Fault&) { return inner_.LockDirectory(directory, wait); });
  }

  NameStatus StatName(const std::string& path) override {
    return Forward(FileOperation::Stat, path, [&](const Fault&) { return inner_.StatName(path); });
  }

  std::vector<std::string> ListDirectory(const std::string& directory) override {
    return Forward(FileOperation::List, directory,
                   [&](const Fault&) { return inner_.ListDirectory(directory); });
  }

  std::unique_ptr<OutputFile> CreateExclusive(const std::string& path,
                                              const std::string& like) override {
    return Forward(FileOperation::Create, path, [&](const Fault&) -> std::unique_ptr<OutputFile> {
      return std::make_unique<Output>(*this, inner_.CreateExclusive(path, like), path);
    });
  }

  void Rename(const std::string& from, const std::string& to) override {
    Forward(FileOperation::Rename, from + " -> " + to,
            [&](const Fault&) { inner_.Rename(from, to); });
  }

  void MakeBackup(const std::string& path, const std::string& backup,
                  const NameStatus& judged) override {
    Forward(FileOperation::Backup, path + " -> " + backup,
            [&](const Fault&) { inner_.MakeBackup(path, backup, judged); });
  }

  void Remove(const std::string& path) override {
    Forward(FileOperation::Remove, path, [&](const Fault&) { inner_.Remove(path); });
  }

  std::unique_ptr<ScratchFile> CreateScratch() override {
    return Forward(FileOperation::Scratch, "(scratch)",
                   [&](const Fault&) -> std::unique_ptr<ScratchFile> {
                     return std::make_unique<Scratch>(*this, inner_.CreateScratch());
                   });
  }

  void ReserveSpace(const std::string& path, std::uint64_t size,
                    const NameStatus& judged) override {
    Forward(FileOperation::Reserve, path,
            [&](const Fault&) { inner_.ReserveSpace(path, size, judged); });
  }

  void CopyOver(ScratchFile& scratch, const std::string& path, const NameStatus& judged) override {
    // Only this file system's own scratch files come here.
    auto& own = static_cast<Scratch&>(scratch);
    Forward(FileOperation::CopyOver, path,
            [&](const Fault&) { inner_.CopyOver(*own.inner_, path, judged); });
  }

  void SyncDirectory(const std::string& directory) override {
    Forward(FileOperation::Sync, directory, [&](const Fault&) { inner_.SyncDirectory(directory); });
  }

 private:
  // What the current call must do besides its own work.
  struct Fault {
    int after_code = 0;  // thrown after the call (FailingClose)
    bool short_read = false;
  };

  Fault Enter(FileOperation operation, const std::string& path) {
    const int number = CallCount() + 1;
    calls_.push_back({number, operation, path});
    if (hook_) hook_(calls_.back());
    Fault fault;
    if (fail_at_ == 0 || (persistent_ ? number < fail_at_ : number != fail_at_)) return fault;
    fired_ = true;
    switch (kind_) {
      case FaultKind::ShortRead:
        fault.short_read = operation == FileOperation::Read;
        return fault;
      case FaultKind::FailingClose:
        if (operation == FileOperation::Close) fault.after_code = FaultErrorCode(kind_);
        return fault;
      default:
        // A refused creation is the directory refusing the name.
        if (operation == FileOperation::Create && kind_ == FaultKind::AccessDenied) {
          throw ENewNameRefused(FaultErrorCode(kind_));
        }
        throw EInOutError(FaultErrorCode(kind_));
    }
  }

  // Counts the call, lets the fault refuse it, makes it, then lets the
  // fault fail it afterwards.
  template <typename Call>
  std::invoke_result_t<Call, const Fault&> Forward(FileOperation operation, const std::string& path,
                                                   Call call) {
    const Fault fault = Enter(operation, path);
    if constexpr (std::is_void_v<std::invoke_result_t<Call, const Fault&>>) {
      call(fault);
      if (fault.after_code != 0) throw EInOutError(fault.after_code);
    } else {
      auto result = call(fault);
      if (fault.after_code != 0) throw EInOutError(fault.after_code);
      return result;
    }
  }

  // Keeps the open-file record of one wrapped file and forwards its calls.
  class Tracked {
   public:
    Tracked(FaultInjectingFileSystem& owner, std::string path)
        : owner_(owner), path_(std::move(path)), id_(++owner.next_id_) {
      owner_.open_.emplace_back(id_, path_);
    }
    ~Tracked() {
      if (Release()) ++owner_.destroyed_;
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

   protected:
    template <typename Call>
    std::invoke_result_t<Call, const Fault&> Forward(FileOperation operation, Call call) {
      return owner_.Forward(operation, path_, call);
    }

    // A close releases the file, failing or not.
    template <typename File>
    void ForwardClose(File& inner) {
      Forward(FileOperation::Close, [&](const Fault&) {
        Release();
        inner.Close();
      });
    }

    const std::string& TrackedPath() const { return path_; }

   private:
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

    FaultInjectingFileSystem& owner_;
    std::string path_;
    int id_;
  };

  class Input final : public InputFile, Tracked {
   public:
    Input(FaultInjectingFileSystem& owner, std::unique_ptr<InputFile> inner, std::string path)
        : Tracked(owner, std::move(path)), inner_(std::move(inner)) {}

    std::size_t Read(std::span<char> buffer) override {
      return Forward(FileOperation::Read, [&](const Fault& fault) {
        return inner_->Read(fault.short_read ? buffer.first(buffer.size() / 2) : buffer);
      });
    }
    std::uint64_t Size() override {
      return Forward(FileOperation::Size, [&](const Fault&) { return inner_->Size(); });
    }
    std::uint64_t SizeWhenOpened() const override { return inner_->SizeWhenOpened(); }
    std::uint64_t Position() override {
      return Forward(FileOperation::Position, [&](const Fault&) { return inner_->Position(); });
    }
    void Close() override { ForwardClose(*inner_); }

   private:
    std::unique_ptr<InputFile> inner_;
  };

  class Output final : public OutputFile, Tracked {
   public:
    Output(FaultInjectingFileSystem& owner, std::unique_ptr<OutputFile> inner, std::string path)
        : Tracked(owner, std::move(path)), inner_(std::move(inner)) {}

    const std::string& Path() const override { return TrackedPath(); }
    void Write(std::string_view bytes) override {
      Forward(FileOperation::Write, [&](const Fault&) { inner_->Write(bytes); });
    }
    void WriteFilled(std::size_t size, const Filler& filler) override {
      Forward(FileOperation::Write, [&](const Fault&) { inner_->WriteFilled(size, filler); });
    }
    void Close() override { ForwardClose(*inner_); }

   private:
    std::unique_ptr<OutputFile> inner_;
  };

  class Scratch final : public ScratchFile, Tracked {
   public:
    Scratch(FaultInjectingFileSystem& owner, std::unique_ptr<ScratchFile> inner)
        : Tracked(owner, "(scratch)"), inner_(std::move(inner)) {}

    const std::string& Path() const override { return inner_->Path(); }
    void Write(std::string_view bytes) override {
      Forward(FileOperation::Write, [&](const Fault&) { inner_->Write(bytes); });
    }
    void WriteFilled(std::size_t size, const Filler& filler) override {
      Forward(FileOperation::Write, [&](const Fault&) { inner_->WriteFilled(size, filler); });
    }
    void Close() override { ForwardClose(*inner_); }
    std::uint64_t Size() override { return inner_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) override {
      return inner_->ReadAt(offset, buffer);
    }

    std::unique_ptr<ScratchFile> inner_;
  };

  FileSystem& inner_;
  std::function<void(const FileCall&)> hook_;
  std::vector<FileCall> calls_;
  std::vector<std::pair<int, std::string>> open_;
  int next_id_ = 0;
  int fail_at_ = 0;
  bool persistent_ = false;
  FaultKind kind_ = FaultKind::ReadError;
  bool fired_ = false;
  int destroyed_ = 0;
};

}  // namespace keldo::testing
