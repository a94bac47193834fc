// BufferedInputFile and BufferedOutputFile: the buffering every real file
// system's files share, over the one transfer call each implementation
// supplies.
//
// - BufferedInputFile reads blocks of 64 KiB, so a caller reading record by
//   record makes one system call per block, not per record. Position() is
//   the caller's: the bytes handed out so far.
// - BufferedOutputFile collects writes in a 64 KiB buffer; a write as large
//   as the buffer goes straight through. Flush() empties the buffer even
//   when the transfer fails, so that nothing is ever written twice.
#pragma once

#include <cstddef>
#include <cstdint>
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

class BufferedOutputFile : public OutputFile {
 public:
  explicit BufferedOutputFile(std::string path);

  const std::string& Path() const final { return path_; }
  void Write(std::string_view bytes) final;
  void Flush() final;

 protected:
  // Writes all of `bytes` at the file's end. Throws EInOutError.
  virtual void WriteAll(std::string_view bytes) = 0;

 private:
  std::string path_;
  std::string buffer_;
};

}  // namespace keldo
