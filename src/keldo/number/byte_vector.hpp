// Sixteen bytes compared at once, for the element fields' vector check
// (element_field_check_impl.hpp).
//
// Three implementations of one small set of lane-wise operations, each lane
// a byte and each comparison 0xFF (true) or 0x00 (false) per lane:
// - SseBytes on x86-64, which always has SSE2;
// - NeonBytes on AArch64, which always has NEON;
// - ScalarBytes everywhere, sixteen plain bytes: the path of every other
//   target, and the reference the other two are tested against. It gives
//   the same lanes, so a check written on these operations answers the
//   same on every target.
// NativeBytes is the target's own. Only the check's implementation includes
// this header, so no public header carries a vector type.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace keldo::byte_vector {

inline constexpr std::size_t kLanes = 16;

class ScalarBytes {
 public:
  static ScalarBytes Load(const void* bytes) noexcept {
    ScalarBytes v;
    std::memcpy(v.lanes_.data(), bytes, kLanes);
    return v;
  }
  // The same, from 16-byte aligned bytes.
  static ScalarBytes LoadAligned(const void* bytes) noexcept { return Load(bytes); }
  void Store(void* bytes) const noexcept { std::memcpy(bytes, lanes_.data(), kLanes); }
  static ScalarBytes Equal(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) { return Lane(x == y); });
  }
  // 0xFF where low <= the byte <= high, as unsigned bytes; low <= high.
  static ScalarBytes InRange(const ScalarBytes& a, const ScalarBytes& low,
                             const ScalarBytes& high) noexcept {
    ScalarBytes v;
    for (std::size_t i = 0; i < kLanes; ++i) {
      v.lanes_[i] = Lane(a.lanes_[i] >= low.lanes_[i] && a.lanes_[i] <= high.lanes_[i]);
    }
    return v;
  }
  static ScalarBytes Or(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x | y); });
  }
  static ScalarBytes And(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x & y); });
  }
  // The lanes' sum, modulo 256.
  static ScalarBytes Add(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x + y); });
  }
  // 0xFF where a > b, both read as signed bytes.
  static ScalarBytes GreaterSigned(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) {
      return Lane(static_cast<std::int8_t>(x) > static_cast<std::int8_t>(y));
    });
  }
  // ~a & b.
  static ScalarBytes AndNot(const ScalarBytes& a, const ScalarBytes& b) noexcept {
    return Map(a, b, [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(~x & y); });
  }
  // Every lane 0xFF.
  static bool AllSet(const ScalarBytes& a) noexcept {
    std::uint8_t all = 0xFF;
    for (const std::uint8_t x : a.lanes_) all &= x;
    return all == 0xFF;
  }
  // Every lane 0x00.
  static bool AllClear(const ScalarBytes& a) noexcept {
    std::uint8_t any = 0;
    for (const std::uint8_t x : a.lanes_) any |= x;
    return any == 0;
  }

 private:
  static std::uint8_t Lane(bool set) noexcept { return set ? 0xFF : 0x00; }
  template <typename Operation>
  static ScalarBytes Map(const ScalarBytes& a, const ScalarBytes& b, Operation operation) noexcept {
    ScalarBytes v;
    for (std::size_t i = 0; i < kLanes; ++i) v.lanes_[i] = operation(a.lanes_[i], b.lanes_[i]);
    return v;
  }

  std::array<std::uint8_t, kLanes> lanes_{};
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

 private:
  explicit NeonBytes(uint8x16_t v) noexcept : v_(v) {}
  uint8x16_t v_;
};
using NativeBytes = NeonBytes;
#else
using NativeBytes = ScalarBytes;
#endif

}  // namespace keldo::byte_vector
