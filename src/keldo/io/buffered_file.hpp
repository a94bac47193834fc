// BufferedInputFile and WriteBuffer: buffering for files over one transfer
// call each file supplies (the Win32 file layer's files use them).
//
// - BufferedInputFile reads blocks of 64 KiB, so a caller reading record by
//   record makes one system call per block, not per record. Position() is
//   the caller's: the bytes handed out so far.
// - WriteBuffer collects writes in 64 KiB; a write as large as the buffer
//   goes straight through. Flush() empties the buffer even when the
//   transfer fails, so that nothing is ever written twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {

class BufferedInputFile : public InputFile {
 public:
  std::size_t Read(std::span<char> buffer) final;
  std::uint64_t Position() final { return position_; }

 protected:
  // Reads up to block.size() bytes at the file's position; 0 only at the
  // end. Throws EInOutError.
  virtual std::size_t ReadBlock(std::span<char> block) = 0;

 private:
  // Reads the next block; false at the end of the file.
  bool Refill();

  std::vector<char> block_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t position_ = 0;
};

class WriteBuffer {
 public:
  // Writes all of its bytes at the file's end; throws EInOutError.
  using WriteAll = std::function<void(std::string_view)>;

  explicit WriteBuffer(WriteAll write_all);

  void Write(std::string_view bytes);
  void Flush();

 private:
  WriteAll write_all_;
  std::string buffer_;
};

}  // namespace keldo
