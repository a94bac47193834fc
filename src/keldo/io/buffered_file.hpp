// BufferedInputFile, WriteBuffer and BufferedOutputFile: buffering for
// files over one transfer call each file supplies (both file layers' files
// use them).
//
// - BufferedInputFile reads blocks of 64 KiB, so a caller reading record by
//   record makes one system call per block, not per record. Position() is
//   the caller's: the bytes handed out so far. ReadInPlace hands out bytes
//   in the block itself; it never reads a block.
// - WriteBuffer collects writes in a buffer of four 64 KiB blocks
//   (kCapacity; kFileBlockBytes) and hands the file whole blocks only:
//   every transfer but the one Flush() makes is the full buffer, or
//   several blocks where a Write of that many arrives with the buffer
//   empty, and starts at a multiple of 64 KiB. A transfer that ends inside
//   a page makes the next one begin in that page again, which costs the
//   kernel about a third more time for the same bytes, so a write that
//   does not fit is split across buffers. Four blocks a transfer, not one:
//   a High run's elsat is some 9 MB, and a call per block cost about a
//   tenth more CPU time for the whole run at 10 and 50 times its records.
//   The buffer is page-aligned: the kernel copies from it into the page
//   cache about a tenth faster than from a buffer that is not. Flush()
//   empties the buffer even when the transfer fails, so that nothing is
//   ever written twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {

class BufferedInputFile : public InputFile {
 public:
  ~BufferedInputFile() override;
  BufferedInputFile(const BufferedInputFile&) = delete;
  BufferedInputFile& operator=(const BufferedInputFile&) = delete;

  std::size_t Read(std::span<char> buffer) final;
  // In the block, where the bytes lie wholly there already.
  char* ReadInPlace(std::size_t size) final;
  std::uint64_t Position() final { return position_; }

 protected:
  BufferedInputFile() = default;
  // Borrows its block from `lender` while it lives, when the lender has
  // one to give (a file system that lends one block to one open file at a
  // time, so file after file reads without allocating anew); gives it back
  // when destroyed. The lender must outlive the file.
  explicit BufferedInputFile(std::unique_ptr<char[]>& lender);

  // Reads up to block.size() bytes at the file's position; 0 only at the
  // end. Throws EInOutError.
  virtual std::size_t ReadBlock(std::span<char> block) = 0;

 private:
  // Reads the next block; false at the end of the file.
  bool Refill();

  std::unique_ptr<char[]>* lender_ = nullptr;
  std::unique_ptr<char[]> block_;  // allocated at the first read, if not lent
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t position_ = 0;
};

class WriteBuffer {
 public:
  // Writes all of its bytes at the file's end; throws EInOutError.
  using WriteAll = std::function<void(std::string_view)>;

  // The bytes collected before a transfer.
  static constexpr std::size_t kCapacity = 4 * kFileBlockBytes;

  explicit WriteBuffer(WriteAll write_all);

  void Write(std::string_view bytes);
  // OutputFile::WriteFilled: `filler` writes straight into the block when
  // the bytes fit in what is left of it.
  void WriteFilled(std::size_t size, const OutputFile::Filler& filler);
  void Flush();

 private:
  // Hands over the full block; bytes filled past it move to its front.
  void HandOverBlock();

  struct PageAlignedDelete {
    void operator()(char* block) const noexcept;
  };

  WriteAll write_all_;
  std::unique_ptr<char[], PageAlignedDelete> block_;
  std::size_t filled_ = 0;
};

// An OutputFile or ScratchFile (`File`) whose writes go through a
// WriteBuffer to the one transfer call the file supplies.
template <typename File>
class BufferedOutputFile : public File {
 public:
  void Write(std::string_view bytes) final { buffer_.Write(bytes); }
  void WriteFilled(std::size_t size, const OutputFile::Filler& filler) final {
    buffer_.WriteFilled(size, filler);
  }

 protected:
  BufferedOutputFile() : buffer_([this](std::string_view bytes) { WriteBlock(bytes); }) {}

  // Writes all of `bytes` at the file's end; throws EInOutError.
  virtual void WriteBlock(std::string_view bytes) = 0;
  // Hands everything written so far to WriteBlock.
  void Flush() { buffer_.Flush(); }

 private:
  WriteBuffer buffer_;
};

}  // namespace keldo
