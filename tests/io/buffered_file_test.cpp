#include "keldo/io/buffered_file.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/file_system.hpp"

namespace keldo {
namespace {

constexpr std::size_t kBlock = kFileBlockBytes;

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

// Every transfer but the last is one whole block, whatever the sizes of
// the writes, and the bytes arrive once each, in order.
TEST(WriteBuffer, HandsTheFileWholeBlocksOnly) {
  const std::vector<BlockCase> cases = {
      {"lines that do not divide the block", std::vector<Call>(400, {417, false})},
      {"filled lines that do not divide the block", std::vector<Call>(400, {417, true})},
      {"filled and written lines mixed",
       {{417, true}, {23, false}, {kBlock - 440, true}, {417, true}, {9, false}, {417, true}}},
      {"a filled line that ends the block exactly",
       {{kBlock - 100, false}, {100, true}, {5, true}}},
      {"a filled line longer than the room past the block",
       {{kBlock - 10, false}, {5000, true}, {3, false}}},
      {"a write of several blocks after a partial one", {{100, false}, {3 * kBlock + 5, false}}},
      {"a write of whole blocks from an empty buffer", {{2 * kBlock, false}, {1, false}}},
      {"a filled write larger than the block", {{2 * kBlock + 1, true}}},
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
  buffer.Write(std::string(kBlock - 1, 'a'));
  // Ends 9 bytes past the block, in the room beyond it.
  EXPECT_THROW(buffer.WriteFilled(10, SequenceFiller(0)), std::runtime_error);
  buffer.Write("z");
  buffer.Flush();
  std::string expected;
  for (std::size_t i = 1; i < 10; ++i) expected += ByteAt(i);
  expected += 'z';
  EXPECT_EQ(transfers, std::vector<std::string>{expected});
}

}  // namespace
}  // namespace keldo
