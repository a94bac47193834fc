// Sixteen bytes compared at once, for the element fields' vector check
// (element_field_check_impl.hpp).
//
// Three implementations of one small set of lane-wise operations, each lane
// a byte and each comparison 0xFF (true) or 0x00 (false) per lane:
// - SseBytes on x86-64, which always has SSE2;
// - NeonBytes on AArch64, which always has NEON;
// - ScalarBytes everywhere, two plain 64-bit words: the path of every
//   other target, and the reference the other two are tested against. It gives
//   the same lanes, so a check written on these operations answers the
//   same on every target.
// NativeBytes is the target's own. Only the check's implementation and the
// syntax scan (real_syntax.cpp) include this header, so no public header
// carries a vector type.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace keldo::byte_vector {

inline constexpr std::size_t kLanes = 16;

// Two plain 64-bit words, lane i byte i % 8 (from the lowest) of word
// i / 8, each operation carried out on whole words so that no lane's
// carry or borrow reaches the next. Never 8-byte vector types: GCC has
// compiled those to MMX moves with no `emms` after, which breaks the x87
// code that follows in the same thread.
class ScalarBytes {
 public:
  static ScalarBytes Load(const void* bytes) noexcept {
    ScalarBytes v;
    std::memcpy(v.words_, bytes, sizeof v.words_);
    if constexpr (std::endian::native == std::endian::big) {
      for (std::uint64_t& word : v.words_) word = __builtin_bswap64(word);
    }
    return v;
  }
  // The same, from 16-byte aligned bytes.
  static ScalarBytes LoadAligned(const void* bytes) noexcept { return Load(bytes); }
  // Every lane `byte`.
  static ScalarBytes Splat(std::uint8_t byte) noexcept {
    ScalarBytes v;
    v.words_[0] = v.words_[1] = 0x0101010101010101u * byte;
    return v;
  }
  void Store(void* bytes) const noexcept {
    std::uint64_t words[2] = {words_[0], words_[1]};
    if constexpr (std::endian::native == std::endian::big) {
      for (std::uint64_t& word : words) word = __builtin_bswap64(word);
    }
    std::memcpy(bytes, words, sizeof words);
  }
  static ScalarBytes Equal(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) {
      const std::uint64_t differ = x ^ y;
      // Top bit set where a lane of `differ` is not zero; below it no
      // lane carries into the next ((0x7F + 0x7F) < 0x100).
      const std::uint64_t nonzero = ((differ & kLow7) + kLow7) | differ;
      return Spread(~nonzero & kTop);
    });
  }
  // 0xFF where low <= the byte <= high, as unsigned bytes; low <= high.
  static ScalarBytes InRange(const ScalarBytes& a, const ScalarBytes& low,
                             const ScalarBytes& high) noexcept {
    ScalarBytes v;
    for (std::size_t w = 0; w < 2; ++w) {
      v.words_[w] =
          Spread(AtLeast(a.words_[w], low.words_[w]) & AtLeast(high.words_[w], a.words_[w]));
    }
    return v;
  }
  static ScalarBytes Or(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) { return x | y; });
  }
  static ScalarBytes And(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) { return x & y; });
  }
  // The lanes' sum, modulo 256: the low seven bits added, the top bits
  // added without carry.
  static ScalarBytes Add(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) {
      return ((x & kLow7) + (y & kLow7)) ^ ((x ^ y) & kTop);
    });
  }
  // 0xFF where a > b, both read as signed bytes: with the top bits
  // flipped, signed order is unsigned order.
  static ScalarBytes GreaterSigned(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) {
      return Spread(~AtLeast(y ^ kTop, x ^ kTop) & kTop);
    });
  }
  // ~a & b.
  static ScalarBytes AndNot(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint64_t x, std::uint64_t y) { return ~x & y; });
  }
  // Every lane 0xFF.
  static bool AllSet(const ScalarBytes& a) noexcept {
    return (a.words_[0] & a.words_[1]) == ~std::uint64_t{0};
  }
  // Every lane 0x00.
  static bool AllClear(const ScalarBytes& a) noexcept { return (a.words_[0] | a.words_[1]) == 0; }
  // Bit i set where lane i's top bit is.
  static std::uint32_t TopBits(const ScalarBytes& a) noexcept {
    return TopBitsOf(a.words_[0]) | (TopBitsOf(a.words_[1]) << 8);
  }

 private:
  static constexpr std::uint64_t kTop = 0x8080808080808080u;
  static constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

  // Each lane 0xFF where its top bit is set in `top` (top bits only), else 0x00.
  static constexpr std::uint64_t Spread(std::uint64_t top) noexcept { return (top >> 7) * 0xFF; }
  // The top bit of each lane set where x >= y, as unsigned bytes; other
  // bits clear. 0x80 + (x's low seven bits) - (y's) cannot borrow from the
  // next lane, and its top bit is whether x's low bits are y's or more;
  // where the top bits differ, they decide.
  static constexpr std::uint64_t AtLeast(std::uint64_t x, std::uint64_t y) noexcept {
    const std::uint64_t low_at_least = ((x | kTop) - (y & kLow7)) & kTop;
    return ((x & ~y) | (~(x ^ y) & low_at_least)) & kTop;
  }
  // The top bits of a word's eight lanes, lane i as bit i: each top bit
  // moved to bit 0 of its lane, then the product gathers lane i's at bit
  // 56 + i, every other product bit landing on a place of its own.
  static constexpr std::uint32_t TopBitsOf(std::uint64_t word) noexcept {
    return static_cast<std::uint32_t>((((word & kTop) >> 7) * 0x0102040810204080u) >> 56);
  }
  template <typename Operation>
  static ScalarBytes Map(const ScalarBytes& a, const ScalarBytes& b, Operation operation) noexcept {
    ScalarBytes v;
    for (std::size_t w = 0; w < 2; ++w) v.words_[w] = operation(a.words_[w], b.words_[w]);
    return v;
  }

  std::uint64_t words_[2] = {0, 0};
};

#if defined(__SSE2__)
class SseBytes {
 public:
  static SseBytes Load(const void* bytes) noexcept {
    return SseBytes(_mm_loadu_si128(static_cast<const __m128i*>(bytes)));
  }
  // Aligned, so that the compiler can take it as an operand of the next
  // instruction instead of a load of its own.
  static SseBytes LoadAligned(const void* bytes) noexcept {
    return SseBytes(_mm_load_si128(static_cast<const __m128i*>(bytes)));
  }
  void Store(void* bytes) const noexcept { _mm_storeu_si128(static_cast<__m128i*>(bytes), v_); }
  static SseBytes Splat(std::uint8_t byte) noexcept {
    return SseBytes(_mm_set1_epi8(static_cast<char>(byte)));
  }
  static SseBytes Equal(SseBytes a, SseBytes b) noexcept {
    return SseBytes(_mm_cmpeq_epi8(a.v_, b.v_));
  }
  static SseBytes InRange(SseBytes a, SseBytes low, SseBytes high) noexcept {
    // Clamped into [low, high], a byte stays itself exactly when it lies there.
    return SseBytes(_mm_cmpeq_epi8(_mm_max_epu8(_mm_min_epu8(a.v_, high.v_), low.v_), a.v_));
  }
  static SseBytes Or(SseBytes a, SseBytes b) noexcept { return SseBytes(_mm_or_si128(a.v_, b.v_)); }
  static SseBytes And(SseBytes a, SseBytes b) noexcept {
    return SseBytes(_mm_and_si128(a.v_, b.v_));
  }
  static SseBytes Add(SseBytes a, SseBytes b) noexcept {
    return SseBytes(_mm_add_epi8(a.v_, b.v_));
  }
  static SseBytes GreaterSigned(SseBytes a, SseBytes b) noexcept {
    return SseBytes(_mm_cmpgt_epi8(a.v_, b.v_));
  }
  static SseBytes AndNot(SseBytes a, SseBytes b) noexcept {
    return SseBytes(_mm_andnot_si128(a.v_, b.v_));
  }
  static bool AllSet(SseBytes a) noexcept { return _mm_movemask_epi8(a.v_) == 0xFFFF; }
  // The lanes compared are 0x00 or 0xFF, so their top bits tell.
  static bool AllClear(SseBytes a) noexcept { return _mm_movemask_epi8(a.v_) == 0; }
  static std::uint32_t TopBits(SseBytes a) noexcept {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a.v_));
  }

 private:
  explicit SseBytes(__m128i v) noexcept : v_(v) {}
  __m128i v_;
};
using NativeBytes = SseBytes;
#elif defined(__aarch64__) && defined(__ARM_NEON)
class NeonBytes {
 public:
  static NeonBytes Load(const void* bytes) noexcept {
    return NeonBytes(vld1q_u8(static_cast<const std::uint8_t*>(bytes)));
  }
  static NeonBytes LoadAligned(const void* bytes) noexcept { return Load(bytes); }
  void Store(void* bytes) const noexcept { vst1q_u8(static_cast<std::uint8_t*>(bytes), v_); }
  static NeonBytes Splat(std::uint8_t byte) noexcept { return NeonBytes(vdupq_n_u8(byte)); }
  static NeonBytes Equal(NeonBytes a, NeonBytes b) noexcept {
    return NeonBytes(vceqq_u8(a.v_, b.v_));
  }
  static NeonBytes InRange(NeonBytes a, NeonBytes low, NeonBytes high) noexcept {
    return NeonBytes(vandq_u8(vcgeq_u8(a.v_, low.v_), vcleq_u8(a.v_, high.v_)));
  }
  static NeonBytes Or(NeonBytes a, NeonBytes b) noexcept { return NeonBytes(vorrq_u8(a.v_, b.v_)); }
  static NeonBytes And(NeonBytes a, NeonBytes b) noexcept {
    return NeonBytes(vandq_u8(a.v_, b.v_));
  }
  static NeonBytes Add(NeonBytes a, NeonBytes b) noexcept {
    return NeonBytes(vaddq_u8(a.v_, b.v_));
  }
  static NeonBytes GreaterSigned(NeonBytes a, NeonBytes b) noexcept {
    return NeonBytes(vcgtq_s8(vreinterpretq_s8_u8(a.v_), vreinterpretq_s8_u8(b.v_)));
  }
  static NeonBytes AndNot(NeonBytes a, NeonBytes b) noexcept {
    return NeonBytes(vbicq_u8(b.v_, a.v_));
  }
  static bool AllSet(NeonBytes a) noexcept { return vminvq_u8(a.v_) == 0xFF; }
  static bool AllClear(NeonBytes a) noexcept { return vmaxvq_u8(a.v_) == 0; }
  static std::uint32_t TopBits(NeonBytes a) noexcept {
    // Each lane's top bit shifted to its place in its half, then each half
    // summed.
    static constexpr std::int8_t kPlaces[kLanes] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    const uint8x16_t bits = vshlq_u8(vshrq_n_u8(a.v_, 7), vld1q_s8(kPlaces));
    return vaddv_u8(vget_low_u8(bits)) | (std::uint32_t{vaddv_u8(vget_high_u8(bits))} << 8);
  }

 private:
  explicit NeonBytes(uint8x16_t v) noexcept : v_(v) {}
  uint8x16_t v_;
};
using NativeBytes = NeonBytes;
#else
using NativeBytes = ScalarBytes;
#endif

}  // namespace keldo::byte_vector
