#include "keldo/io/buffered_file.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace keldo {

namespace {

constexpr std::size_t kInputBufferBytes = kFileBlockBytes;
constexpr std::size_t kOutputBufferBytes = WriteBuffer::kCapacity;
// Room past the output block, so that a filled write which does not fit in
// what is left of the block is still put in place in one piece (an element
// line is some 420 bytes); only a longer one goes through a scratch string.
constexpr std::size_t kOverflowBytes = std::size_t{4} * 1024;

}  // namespace

BufferedInputFile::BufferedInputFile(std::unique_ptr<char[]>& lender)
    : lender_(&lender), block_(std::move(lender)) {}

BufferedInputFile::~BufferedInputFile() {
  if (lender_ != nullptr && !*lender_) *lender_ = std::move(block_);
}

std::size_t BufferedInputFile::Read(std::span<char> buffer) {
  if (filled_ - next_ >= buffer.size()) {
    // All of it in the block: the common case, a record at a time.
    std::copy_n(block_.get() + next_, buffer.size(), buffer.data());
    next_ += buffer.size();
    position_ += buffer.size();
    return buffer.size();
  }
  std::size_t done = 0;
  while (done < buffer.size()) {
    if (next_ == filled_ && buffer.size() - done >= kInputBufferBytes) {
      // A whole block wanted and none buffered: read it straight into the
      // caller's buffer rather than copy it from the block.
      const std::size_t got = ReadBlock(buffer.subspan(done, kInputBufferBytes));
      if (got == 0) break;
      done += got;
      continue;
    }
    if (next_ == filled_ && !Refill()) break;
    const std::size_t n = std::min(buffer.size() - done, filled_ - next_);
    std::copy_n(block_.get() + next_, n, buffer.data() + done);
    next_ += n;
    done += n;
  }
  position_ += done;
  return done;
}

char* BufferedInputFile::ReadInPlace(std::size_t size) {
  if (filled_ - next_ < size) return nullptr;
  char* const bytes = block_.get() + next_;
  next_ += size;
  position_ += size;
  return bytes;
}

bool BufferedInputFile::Refill() {
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kInputBufferBytes);
  const std::size_t got = ReadBlock({block_.get(), kInputBufferBytes});
  next_ = 0;
  filled_ = got;
  return got > 0;
}

namespace {
constexpr std::align_val_t kPageAlignment{4096};
}  // namespace

void WriteBuffer::PageAlignedDelete::operator()(char* block) const noexcept {
  ::operator delete[](block, kPageAlignment);
}

WriteBuffer::WriteBuffer(WriteAll write_all)
    : write_all_(std::move(write_all)),
      block_(static_cast<char*>(
          ::operator new[](kOutputBufferBytes + kOverflowBytes, kPageAlignment))) {}

void WriteBuffer::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (filled_ == 0 && bytes.size() >= kOutputBufferBytes) {
      // Whole blocks straight from the caller's bytes.
      const std::size_t whole = bytes.size() - bytes.size() % kOutputBufferBytes;
      write_all_(bytes.substr(0, whole));
      bytes.remove_prefix(whole);
      continue;
    }
    const std::size_t n = std::min(bytes.size(), kOutputBufferBytes - filled_);
    std::copy_n(bytes.data(), n, block_.get() + filled_);
    filled_ += n;
    bytes.remove_prefix(n);
    if (filled_ == kOutputBufferBytes) HandOverBlock();
  }
}

void WriteBuffer::WriteFilled(std::size_t size, const OutputFile::Filler& filler) {
  if (size > kOutputBufferBytes + kOverflowBytes - filled_) {
    std::string scratch(size, '\0');
    filler.Fill(std::span<char>(scratch));
    Write(scratch);
    return;
  }
  filler.Fill(std::span<char>(block_.get() + filled_, size));
  filled_ += size;
  if (filled_ >= kOutputBufferBytes) HandOverBlock();
}

void WriteBuffer::Flush() {
  if (filled_ == 0) return;
  const std::size_t size = std::exchange(filled_, 0);
  write_all_(std::string_view(block_.get(), size));
}

void WriteBuffer::HandOverBlock() {
  // The bytes filled past the block move to its front, even when the
  // transfer fails, so that nothing is ever written twice.
  const std::size_t beyond = filled_ - kOutputBufferBytes;
  filled_ = beyond;
  const auto move_beyond = [&] {
    std::copy_n(block_.get() + kOutputBufferBytes, beyond, block_.get());
  };
  try {
    write_all_(std::string_view(block_.get(), kOutputBufferBytes));
  } catch (...) {
    move_beyond();
    throw;
  }
  move_beyond();
}

}  // namespace keldo
