#include "keldo/io/buffered_file.hpp"

#include <algorithm>
#include <utility>

namespace keldo {

namespace {

constexpr std::size_t kInputBufferBytes = std::size_t{64} * 1024;
constexpr std::size_t kOutputBufferBytes = std::size_t{64} * 1024;

}  // namespace

BufferedInputFile::BufferedInputFile(std::unique_ptr<char[]>& lender)
    : lender_(&lender), block_(std::move(lender)) {}

BufferedInputFile::~BufferedInputFile() {
  if (lender_ != nullptr && !*lender_) *lender_ = std::move(block_);
}

std::size_t BufferedInputFile::Read(std::span<char> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    if (next_ == filled_ && !Refill()) break;
    const std::size_t n = std::min(buffer.size() - done, filled_ - next_);
    std::copy_n(block_.get() + next_, n, buffer.data() + done);
    next_ += n;
    done += n;
  }
  position_ += done;
  return done;
}

bool BufferedInputFile::Refill() {
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kInputBufferBytes);
  const std::size_t got = ReadBlock({block_.get(), kInputBufferBytes});
  next_ = 0;
  filled_ = got;
  return got > 0;
}

WriteBuffer::WriteBuffer(WriteAll write_all) : write_all_(std::move(write_all)) {
  buffer_.reserve(kOutputBufferBytes);
}

void WriteBuffer::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kOutputBufferBytes) Flush();
  if (bytes.size() >= kOutputBufferBytes) {
    write_all_(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void WriteBuffer::Flush() {
  if (buffer_.empty()) return;
  try {
    write_all_(buffer_);
  } catch (...) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

}  // namespace keldo
