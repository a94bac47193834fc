#include "keldo/io/buffered_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {
namespace {

constexpr std::size_t kBlock = kFileBlockBytes;
// What the write buffer holds before a transfer: whole blocks.
constexpr std::size_t kCapacity = WriteBuffer::kCapacity;
static_assert(kCapacity % kBlock == 0);

// One call of the buffer: a write of `size` bytes, put in place by a
// filler when `filled` is set.
struct Call {
  std::size_t size;
  bool filled;
};

// Bytes that differ from call to call and from offset to offset, so that a
// byte written twice, lost or misplaced shows in the comparison.
char ByteAt(std::size_t offset) { return static_cast<char>('a' + offset * 7 % 26); }

class SequenceFiller : public OutputFile::Filler {
 public:
  explicit SequenceFiller(std::size_t offset) : offset_(offset) {}
  void Fill(std::span<char> room) const override {
    for (std::size_t i = 0; i < room.size(); ++i) room[i] = ByteAt(offset_ + i);
  }

 private:
  std::size_t offset_;
};

struct Transfers {
  std::vector<std::size_t> sizes;
  std::string bytes;
};

Transfers WriteThroughBuffer(const std::vector<Call>& calls) {
  Transfers seen;
  WriteBuffer buffer([&](std::string_view bytes) {
    seen.sizes.push_back(bytes.size());
    seen.bytes.append(bytes);
  });
  std::size_t offset = 0;
  for (const Call& call : calls) {
    if (call.filled) {
      buffer.WriteFilled(call.size, SequenceFiller(offset));
    } else {
      std::string bytes(call.size, '\0');
      SequenceFiller(offset).Fill(bytes);
      buffer.Write(bytes);
    }
    offset += call.size;
  }
  buffer.Flush();
  return seen;
}

struct BlockCase {
  const char* name;
  std::vector<Call> calls;
};

// Every transfer but the last is whole blocks, whatever the sizes of
// the writes, and the bytes arrive once each, in order.
TEST(WriteBuffer, HandsTheFileWholeBlocksOnly) {
  const std::vector<BlockCase> cases = {
      {"lines that do not divide the block", std::vector<Call>(1600, {417, false})},
      {"filled lines that do not divide the block", std::vector<Call>(1600, {417, true})},
      {"filled and written lines mixed",
       {{417, true}, {23, false}, {kCapacity - 440, true}, {417, true}, {9, false}, {417, true}}},
      {"a filled line that ends the block exactly",
       {{kCapacity - 100, false}, {100, true}, {5, true}}},
      {"a filled line longer than the room past the block",
       {{kCapacity - 10, false}, {5000, true}, {3, false}}},
      {"a write of several blocks after a partial one", {{100, false}, {3 * kCapacity + 5, false}}},
      {"a write of whole blocks from an empty buffer", {{2 * kCapacity, false}, {1, false}}},
      {"a filled write larger than the block", {{2 * kCapacity + 1, true}}},
      {"nothing", {}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Transfers seen = WriteThroughBuffer(c.calls);
    std::size_t total = 0;
    for (const Call& call : c.calls) total += call.size;
    std::string expected(total, '\0');
    SequenceFiller(0).Fill(expected);
    EXPECT_EQ(seen.bytes, expected);
    for (std::size_t i = 0; i + 1 < seen.sizes.size(); ++i) {
      EXPECT_EQ(seen.sizes[i] % kBlock, 0u) << "transfer " << i;
    }
    if (!seen.sizes.empty()) {
      EXPECT_NE(seen.sizes.back(), 0u);
    }
  }
}

// A transfer that fails is not repeated: the bytes after it are the ones
// written after it, and the failed block is gone.
TEST(WriteBuffer, DropsAFailedBlockAndKeepsWhatFollowsIt) {
  std::vector<std::string> transfers;
  bool fail_next = true;
  WriteBuffer buffer([&](std::string_view bytes) {
    if (fail_next) {
      fail_next = false;
      throw std::runtime_error("transfer failed");
    }
    transfers.emplace_back(bytes);
  });
  buffer.Write(std::string(kCapacity - 1, 'a'));
  // Ends 9 bytes past the buffer, in the room beyond it.
  EXPECT_THROW(buffer.WriteFilled(10, SequenceFiller(0)), std::runtime_error);
  buffer.Write("z");
  buffer.Flush();
  std::string expected;
  for (std::size_t i = 1; i < 10; ++i) expected += ByteAt(i);
  expected += 'z';
  EXPECT_EQ(transfers, std::vector<std::string>{expected});
}

// An input file over `content`, read in blocks of at most kBlock bytes.
class StringInputFile final : public BufferedInputFile {
 public:
  explicit StringInputFile(std::string content) : content_(std::move(content)) {}
  std::uint64_t Size() override { return content_.size(); }
  void Close() override {}

 private:
  std::size_t ReadBlock(std::span<char> block) override {
    const std::size_t n = std::min(block.size(), content_.size() - read_);
    std::copy_n(content_.data() + read_, n, block.data());
    read_ += n;
    return n;
  }

  std::string content_;
  std::size_t read_ = 0;
};

struct InPlaceCase {
  const char* name;
  std::size_t file_size;
  std::vector<std::size_t> reads_before;  // by Read
  std::size_t size;
  bool in_place;
};

// ReadInPlace hands out only bytes the block already holds: never before
// the first block, across a block's end or past the file's end. Where it
// gives none the position stays and Read takes the same bytes; where it
// gives them, they are the file's, and what the caller changes there is
// not read again.
TEST(BufferedInputFile, ReadsInPlaceOnlyWhatTheBlockHolds) {
  const std::vector<InPlaceCase> cases = {
      {"before any block", 2000, {}, 370, false},
      {"inside the first block", 2000, {370}, 370, true},
      {"up to the block's end", kBlock + 2000, {kBlock - 370}, 370, true},
      {"across the block's end", kBlock + 2000, {kBlock - 369}, 370, false},
      {"in the second block", kBlock + 2000, {kBlock - 369, 370}, 370, true},
      {"up to the file's end", 740, {370}, 370, true},
      {"past the file's end", 739, {370}, 370, false},
      {"at the file's end", 740, {740}, 370, false},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content(c.file_size, '\0');
    SequenceFiller(0).Fill(content);
    StringInputFile file(content);
    std::size_t position = 0;
    for (const std::size_t size : c.reads_before) {
      std::string bytes(size, '\0');
      ASSERT_EQ(file.Read(bytes), size);
      position += size;
    }
    const std::size_t expected_size = std::min(c.size, c.file_size - position);
    const std::string expected = content.substr(position, expected_size);
    char* const bytes = file.ReadInPlace(c.size);
    ASSERT_EQ(bytes != nullptr, c.in_place);
    std::string got;
    if (bytes != nullptr) {
      got.assign(bytes, c.size);
      std::fill_n(bytes, c.size, '#');
    } else {
      EXPECT_EQ(file.Position(), position);
      got.assign(c.size, '\0');
      got.resize(file.Read(got));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(file.Position(), position + expected_size);
    std::string rest(c.file_size - position - expected_size, '\0');
    ASSERT_EQ(file.Read(rest), rest.size());
    EXPECT_EQ(rest, content.substr(position + expected_size));
  }
}

}  // namespace
}  // namespace keldo
