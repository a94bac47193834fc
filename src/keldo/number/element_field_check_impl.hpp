// The definitions of ElementFieldCheck (element_field_check.hpp), for the
// files that run the check: the coefficient reader, its tests and fuzz
// targets. Compiled into the caller, so that a record's fields are checked
// in one loop without a call per field.
//
// The argument that these definitions vouch only for fields the full
// check passes, step by step with its tests and a worked field, is in
// element_field_check.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "keldo/number/byte_vector.hpp"
#include "keldo/number/element_field_check.hpp"
#include "keldo/number/quick_number_check.hpp"
#include "keldo/number/real_syntax.hpp"

namespace keldo {

namespace element_field_detail {

using real_syntax_detail::ClassCode;

// The class of each byte value, for the element fields' decimal point.
constexpr std::array<std::uint8_t, 256> MakeClassTable(ExponentLetters letters) noexcept {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    table[b] = ClassCode(static_cast<char>(static_cast<unsigned char>(b)), '.', letters);
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kClassTableE = MakeClassTable(ExponentLetters::kE);
inline constexpr std::array<std::uint8_t, 256> kClassTableEOrD =
    MakeClassTable(ExponentLetters::kEOrD);

constexpr const std::array<std::uint8_t, 256>& ClassTable(ExponentLetters letters) noexcept {
  return letters == ExponentLetters::kE ? kClassTableE : kClassTableEOrD;
}

// The byte values of a set of classes, as one range [low, high] and two
// more bytes (repeating `low` where there are fewer); `usable` false
// where they do not fit that shape or there are none.
struct LaneBytes {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  std::uint8_t one = 0;
  std::uint8_t two = 0;
  bool usable = false;
};

// `except`: a byte value left out (256: none).
constexpr LaneBytes BytesOf(const std::array<std::uint8_t, 256>& table, std::uint8_t classes,
                            std::size_t except = 256, std::size_t most_more = 2) noexcept {
  const auto in = [&](std::size_t b) {
    return b < 256 && b != except && (table[b] & classes) != 0;
  };
  // The longest run of consecutive byte values is the range.
  std::size_t best = 256;
  std::size_t best_length = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!in(b) || (b > 0 && in(b - 1))) continue;
    std::size_t length = 0;
    while (in(b + length)) ++length;
    if (length > best_length) {
      best = b;
      best_length = length;
    }
  }
  LaneBytes lane;
  if (best_length == 0) return lane;
  lane.low = static_cast<std::uint8_t>(best);
  lane.high = static_cast<std::uint8_t>(best + best_length - 1);
  lane.one = lane.low;
  lane.two = lane.low;
  std::size_t more = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!in(b) || (b >= best && b < best + best_length)) continue;
    if (more == 0) lane.one = static_cast<std::uint8_t>(b);
    if (more == 1) lane.two = static_cast<std::uint8_t>(b);
    ++more;
  }
  lane.usable = more <= most_more;
  return lane;
}

// Every set of the five class bits.
constexpr std::array<LaneBytes, 32> MakeLaneBytes(
    const std::array<std::uint8_t, 256>& table) noexcept {
  std::array<LaneBytes, 32> all{};
  for (std::size_t classes = 0; classes < 32; ++classes) {
    all[classes] = BytesOf(table, static_cast<std::uint8_t>(classes));
  }
  return all;
}

inline constexpr std::array<LaneBytes, 32> kLaneBytesE = MakeLaneBytes(kClassTableE);
inline constexpr std::array<LaneBytes, 32> kLaneBytesEOrD = MakeLaneBytes(kClassTableEOrD);

constexpr const std::array<LaneBytes, 32>& LaneBytesFor(ExponentLetters letters) noexcept {
  return letters == ExponentLetters::kE ? kLaneBytesE : kLaneBytesEOrD;
}

// The fast lanes' bytes of every set of classes: one range and one more
// byte (`two` is `low`), without "+" where a space may stand too, the
// place before the number.
constexpr std::array<LaneBytes, 32> MakeFastLaneBytes(
    const std::array<std::uint8_t, 256>& table) noexcept {
  using real_syntax_detail::kSignClass;
  using real_syntax_detail::kSpaceClass;
  std::array<LaneBytes, 32> all{};
  for (std::size_t classes = 0; classes < 32; ++classes) {
    const bool before_number = (classes & kSpaceClass) != 0 && (classes & kSignClass) != 0;
    all[classes] = BytesOf(table, static_cast<std::uint8_t>(classes), before_number ? '+' : 256, 1);
  }
  return all;
}

inline constexpr std::array<LaneBytes, 32> kFastLaneBytesE = MakeFastLaneBytes(kClassTableE);
inline constexpr std::array<LaneBytes, 32> kFastLaneBytesEOrD = MakeFastLaneBytes(kClassTableEOrD);

constexpr const std::array<LaneBytes, 32>& FastLaneBytesFor(ExponentLetters letters) noexcept {
  return letters == ExponentLetters::kE ? kFastLaneBytesE : kFastLaneBytesEOrD;
}

// An exponent letter with its lowest bit set is LetterMadeE of it: one OR
// instead of a compare or a table, for a byte the lanes have vouched is a
// letter (MakeVouchedLetterE).
constexpr bool SettingBitZeroMakesDE(const std::array<std::uint8_t, 256>& table) noexcept {
  for (std::size_t b = 0; b < 256; ++b) {
    if ((table[b] & real_syntax_detail::kLetterClass) == 0) continue;
    const char letter = static_cast<char>(static_cast<unsigned char>(b));
    if (static_cast<char>(b | 1) != LetterMadeE(letter)) return false;
  }
  return true;
}
static_assert(SettingBitZeroMakesDE(kClassTableE) && SettingBitZeroMakesDE(kClassTableEOrD));

// LetterMadeE of a byte the lanes vouch is an exponent letter.
KELDO_SCAN_INLINE void MakeVouchedLetterE(char& letter) noexcept { letter |= 1; }

}  // namespace element_field_detail

inline bool ElementFieldCheck::SetLane(Lanes& lanes, std::size_t lane,
                                       std::uint8_t classes) const noexcept {
  const element_field_detail::LaneBytes& bytes =
      element_field_detail::LaneBytesFor(letters_)[classes];
  lanes.low[lane] = bytes.low;
  lanes.high[lane] = bytes.high;
  lanes.one[lane] = bytes.one;
  lanes.two[lane] = bytes.two;
  return bytes.usable;
}

template <typename Bytes>
KELDO_SCAN_INLINE Bytes ElementFieldCheck::Accepted(const Bytes& text, const Bytes& low,
                                                    const Bytes& high, const Bytes& one,
                                                    const Bytes& two) noexcept {
  return Bytes::Or(Bytes::InRange(text, low, high),
                   Bytes::Or(Bytes::Equal(text, one), Bytes::Equal(text, two)));
}

// The run's vectors are compared in a loop of seven a step: written out
// whole, the compiler computes every vector's verdict before it combines
// them, and keeps them on the stack.
template <typename Bytes, std::size_t size>
KELDO_SCAN_INLINE bool ElementFieldCheck::FastRunAccepts(const char* fields) const noexcept {
  const auto outside_at = [&](std::size_t at, auto load_lanes) {
    const Bytes text = Bytes::Load(fields + at);
    // Outside the range, and not the one more byte.
    return Bytes::AndNot(Bytes::Equal(text, load_lanes(run_.one.data() + at)),
                         Bytes::GreaterSigned(Bytes::Add(text, load_lanes(run_.bias.data() + at)),
                                              load_lanes(run_.limit.data() + at)));
  };
  const auto aligned = [](const std::uint8_t* lanes) { return Bytes::LoadAligned(lanes); };
  Bytes outside = outside_at(0, aligned);
#pragma GCC unroll 7
  for (std::size_t at = kLanes; at + kLanes <= size; at += kLanes) {
    outside = Bytes::Or(outside, outside_at(at, aligned));
  }
  if constexpr (size % kLanes != 0) {
    outside = Bytes::Or(outside, outside_at(size - kLanes, [](const std::uint8_t* lanes) {
                          return Bytes::Load(lanes);
                        }));
  }
  return Bytes::AllClear(outside);
}

template <typename Bytes, std::size_t size>
KELDO_SCAN_INLINE bool ElementFieldCheck::FullRunAccepts(const char* fields) const noexcept {
  const auto accepted_at = [&](std::size_t at) {
    return Accepted(Bytes::Load(fields + at), Bytes::Load(run_.low.data() + at),
                    Bytes::Load(run_.high.data() + at), Bytes::Load(run_.full_one.data() + at),
                    Bytes::Load(run_.two.data() + at));
  };
  Bytes accepted = accepted_at(0);
  for (std::size_t at = kLanes; at + kLanes <= size; at += kLanes) {
    accepted = Bytes::And(accepted, accepted_at(at));
  }
  if constexpr (size % kLanes != 0) accepted = Bytes::And(accepted, accepted_at(size - kLanes));
  return Bytes::AllSet(accepted);
}

template <typename Bytes, std::size_t N, bool kWhole>
KELDO_SCAN_INLINE Bytes ElementFieldCheck::LoadField(const char* field) noexcept {
  // Lanes past a shorter field accept any byte (Layout), so what follows it
  // may be loaded with it.
  if constexpr (N >= kLanes || kWhole) {
    return Bytes::Load(field);
  } else {
    std::array<char, kLanes> padded{};
    std::memcpy(padded.data(), field, N);
    return Bytes::Load(padded.data());
  }
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE std::size_t ElementFieldCheck::LayoutKey(const Bytes& v) noexcept {
  constexpr std::uint32_t kField = N >= kLanes ? 0xFFFFu : (std::uint32_t{1} << N) - 1;
  const std::uint32_t digits =
      Bytes::TopBits(Bytes::InRange(v, Bytes::Splat('0'), Bytes::Splat('9')));
  const std::uint32_t points = Bytes::TopBits(Bytes::Equal(v, Bytes::Splat('.')));
  // Fibonacci hashing: the top bits of the product spread the places.
  static_assert(kKeys == 256);
  return (((digits | points << 16) & (kField | kField << 16)) * 0x9E3779B1u) >> 24;
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::Matches(const Layout& layout, const Bytes& v,
                                                  const char* field,
                                                  const std::uint8_t* classes) noexcept {
  const Lanes& lanes = layout.lanes;
  if (!Bytes::AllSet(
          Accepted(v, Bytes::LoadAligned(lanes.low.data()), Bytes::LoadAligned(lanes.high.data()),
                   Bytes::LoadAligned(lanes.one.data()), Bytes::LoadAligned(lanes.two.data())))) {
    return false;
  }
  for (std::size_t i = kLanes; i < N; ++i) {
    if ((classes[static_cast<unsigned char>(field[i])] & layout.accepted[i]) == 0) return false;
  }
  return true;
}

// Whether the exponent of `field`, of `layout`, keeps it within the layout's
// bound (see Layout).
KELDO_SCAN_INLINE bool ElementFieldCheck::ExponentFits(const Layout& layout,
                                                       const char* field) noexcept {
  std::uint32_t word;
  std::memcpy(&word, field + layout.key_from, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return (((word >> layout.key_shift) & layout.key_mask) ^ layout.key_flip) <= layout.limit;
}

template <std::size_t N>
void ElementFieldCheck::Remember(const char* field, const RealSyntax& syntax, int max_power,
                                 std::size_t key) noexcept {
  const std::uint8_t* const table = classes_;
  Layout layout;
  std::array<std::uint8_t, kLanes + kMaxTail>& accepted = layout.accepted;
  for (std::size_t i = 0; i < N; ++i) accepted[i] = table[static_cast<unsigned char>(field[i])];
  // The place before the number holds a space or a sign; either scans
  // alike, so the layout takes both.
  const auto number_at = static_cast<std::size_t>(syntax.integer_digits.data() - field);
  if (number_at > 0) {
    accepted[number_at - 1] = real_syntax_detail::kSpaceClass | real_syntax_detail::kSignClass;
  }
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (i >= N) {
      layout.lanes.high[i] = 0xFF;  // low 0: any byte
      continue;
    }
    if (!SetLane(layout.lanes, i, accepted[i])) return;
  }

  // A field of this layout has at most I digits before its point, so
  // |value| < 10^(I + exponent): it surely passes when its exponent is at
  // most max_power - I.
  const int most = max_power - static_cast<int>(syntax.integer_digits.size());
  if (most < 0) return;  // never for the bounds in use
  layout.max_power = max_power;
  layout.limit = 0xFFFFFFFFu;
  if (syntax.exponent_letter != std::string_view::npos) {
    // The judgement vouches only for an exponent of one to three digits.
    std::size_t at = syntax.exponent_letter + 1;
    layout.letter = syntax.exponent_letter;
    const bool signed_exponent = field[at] == '+' || field[at] == '-';
    if (signed_exponent) ++at;
    const auto digits = static_cast<std::size_t>(syntax.exponent_digits);
    const std::size_t end = at + digits - 1;  // N >= 9: bytes 0 to 3 are the field's
    layout.key_from = static_cast<std::uint8_t>(end >= 3 ? end - 3 : 0);
    layout.key_shift = static_cast<std::uint8_t>(8 * (layout.key_from + 3 - end));
    const std::size_t key_bytes = digits + (signed_exponent ? 1 : 0);
    layout.key_mask = key_bytes == 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * key_bytes)) - 1;
    layout.key_flip = signed_exponent ? std::uint32_t{'+' ^ '-'} << (8 * digits) : 0;
    int largest = 9;
    for (std::size_t d = 1; d < digits; ++d) largest = largest * 10 + 9;
    layout.first_digit_at = static_cast<std::uint8_t>(at);
    if (most < largest) {
      // The first digit below `most`'s first makes the exponent smaller
      // than `most`, whatever its sign.
      int first = most;
      for (std::size_t d = 1; d < digits; ++d) first /= 10;
      layout.first_digit_most = first == 0 ? 0 : static_cast<std::uint8_t>('0' + first - 1);
      // A flipped "+" (that is "-", above a flipped "-") and `most` in as
      // many digits as the exponent has, one per byte, the first in the
      // highest: digit texts of one length order as their values.
      layout.limit = signed_exponent ? std::uint32_t{'-'} << (8 * digits) : 0;
      int value = most;
      for (std::size_t d = 0; d < digits; ++d, value /= 10) {
        layout.limit |= static_cast<std::uint32_t>('0' + value % 10) << (8 * d);
      }
    }
  }
  // In the place of the layout its key finds, else of the one learnt
  // longest ago: two layouts of one key replace only each other.
  std::size_t index = layout_of_[key];
  if (index == kLayouts) {
    index = next_;
    next_ = (next_ + 1) % kLayouts;
  }
  Layout& replaced = layouts_[index];
  if (replaced.max_power != kUnused && layout_of_[replaced.key] == index)
    layout_of_[replaced.key] = kLayouts;
  if (run_.layout == index) run_.width = 0;
  layout.key = static_cast<std::uint8_t>(key);
  replaced = layout;
  layout_of_[key] = static_cast<std::uint8_t>(index);
}

inline void ElementFieldCheck::MakeRunPattern(std::size_t layout_index, std::size_t width,
                                              std::size_t count) noexcept {
  const Layout& layout = layouts_[layout_index];
  const std::size_t size = width * count;
  run_.width = 0;
  if (width < kLanes || width > kLanes + kMaxTail || size > kMaxRunBytes) return;
  // The narrowed first digit decides the bound, unless the key never fails
  // (0xFF) or the first digit cannot decide alone (0).
  const bool narrowing = layout.first_digit_most != 0xFF && layout.first_digit_most != 0;
  // One field's lanes, each array's twice over (for the copies below).
  constexpr std::size_t kPattern = 2 * (kLanes + kMaxTail);
  std::array<std::array<std::uint8_t, kPattern>, 7> pattern;
  for (std::size_t at = 0; at < width; ++at) {
    const element_field_detail::LaneBytes& full =
        element_field_detail::LaneBytesFor(letters_)[layout.accepted[at]];
    element_field_detail::LaneBytes fast =
        element_field_detail::FastLaneBytesFor(letters_)[layout.accepted[at]];
    if (!full.usable || !fast.usable) return;
    if (narrowing && at == layout.first_digit_at) {
      // A digit lane: its range is "0" to "9", the only bytes it takes.
      fast.high = layout.first_digit_most;
      fast.one = '0';
    }
    // low - 0x80 + bias is -128 as a signed byte, high + bias the limit.
    const std::uint8_t lanes[] = {static_cast<std::uint8_t>(0x80 - fast.low),
                                  static_cast<std::uint8_t>(0x80 + (fast.high - fast.low)),
                                  fast.one,
                                  full.low,
                                  full.high,
                                  full.one,
                                  full.two};
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      pattern[k][at] = lanes[k];
      pattern[k][at + width] = lanes[k];
    }
  }
  // Repeated over the run sixteen bytes at a time: the sixteen from byte k
  // of the run start at byte k % width of a field (width >= 16).
  std::array<std::uint8_t, kMaxRunBytes>* const arrays[] = {
      &run_.bias, &run_.limit, &run_.one, &run_.low, &run_.high, &run_.full_one, &run_.two};
  const auto copy_at = [&](std::size_t k, std::size_t from) {
    for (std::size_t a = 0; a < pattern.size(); ++a) {
      std::memcpy(arrays[a]->data() + k, pattern[a].data() + from, kLanes);
    }
  };
  for (std::size_t k = 0, from = 0; k + kLanes <= size; k += kLanes) {
    copy_at(k, from);
    from += kLanes;
    if (from >= width) from -= width;
  }
  copy_at(size - kLanes, (size - kLanes) % width);
  run_.fast_decides = layout.first_digit_most != 0;
  run_.layout = layout_index;
  run_.count = count;
  run_.width = width;
}

template <typename Bytes, std::size_t N, bool kWhole>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesAt(const char* bytes, int max_power,
                                                         std::size_t& letter,
                                                         std::size_t& layout_index) noexcept {
  static_assert(N >= 9 && N <= kLanes + kMaxTail);
  const Bytes v = LoadField<Bytes, N, kWhole>(bytes);
  const std::size_t key = LayoutKey<Bytes, N>(v);
  const std::size_t index = layout_of_[key];
  const Layout& layout = layouts_[index];
  // The same layout again, but its exponent beyond the bound: the scan
  // decides, nothing new to keep.
  bool matched = false;
  if (layout.max_power == max_power && Matches<Bytes, N>(layout, v, bytes, classes_)) {
    if (ExponentFits(layout, bytes)) {
      letter = layout.letter;
      layout_index = index;
      return true;
    }
    matched = true;
  }
  layout_index = kLayouts;
  const RealSyntax syntax = ScanRealSyntax(std::string_view(bytes, N), '.', letters_);
  const bool sure = quick_check_detail::Judge(syntax, max_power);
  letter = sure ? syntax.exponent_letter : std::string_view::npos;
  if (sure && !matched && learnt_ < kMostLearnt &&
      syntax.integer_digits.size() + syntax.fraction_digits.size() <=
          quick_check_detail::kMaxSureDigits) {
    ++learnt_;
    Remember<N>(bytes, syntax, max_power, key);
  }
  return sure;
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesUsing(const std::array<char, N>& field,
                                                            int max_power,
                                                            std::size_t& letter) noexcept {
  std::size_t layout = 0;
  return SurelyPassesAt<Bytes, N>(field.data(), max_power, letter, layout);
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesWithinUsing(const char* field, int max_power,
                                                                  std::size_t& letter) noexcept {
  std::size_t layout = 0;
  return SurelyPassesAt<Bytes, N, true>(field, max_power, letter, layout);
}

template <typename Bytes, std::size_t N, std::size_t Count>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::CheckRunMakingLettersEUsing(
    char* fields, int max_power) noexcept {
  static_assert(N >= kLanes && N <= kLanes + kMaxTail);
  static_assert(Count >= 1 && Count <= 32 && N * Count <= kMaxRunBytes);
  constexpr std::size_t count = Count;
  constexpr std::uint32_t all = count == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
  constexpr std::size_t size = N * count;

  if (run_.width == N && run_.count == count && layouts_[run_.layout].max_power == max_power) {
    const Layout& layout = layouts_[run_.layout];
    const auto exponents_fit = [&] {
      bool fit = true;
#pragma GCC unroll 32
      for (std::size_t j = 0; j < count; ++j) fit &= ExponentFits(layout, fields + j * N);
      return fit;
    };
    bool fit = false;
    if (FastRunAccepts<Bytes, size>(fields)) {
      fit = run_.fast_decides || exponents_fit();
    } else if (FullRunAccepts<Bytes, size>(fields)) {
      fit = exponents_fit();
    }
    if (fit) {
      if (layout.letter != std::string_view::npos) {
        char* const letters = fields + layout.letter;
#pragma GCC unroll 32
        for (std::size_t j = 0; j < count; ++j)
          element_field_detail::MakeVouchedLetterE(letters[j * N]);
      }
      return all;
    }
  }

  // Each field by the layout its key finds, where they mix layouts. A
  // field vouched for gets its letter made "E" at once: should a later one
  // fail, the fields are judged one by one below, and a vouched field's
  // "E" gets the answer its "D" got.
  {
    // All of one layout where the indices' AND is their OR.
    std::size_t all_of = ~std::size_t{0};
    std::size_t any_of = 0;
    std::size_t j = 0;
    for (; j < count; ++j) {
      char* const field = fields + j * N;
      const Bytes v = Bytes::Load(field);
      const std::size_t index = layout_of_[LayoutKey<Bytes, N>(v)];
      const Layout& layout = layouts_[index];
      if (layout.max_power != max_power || !Matches<Bytes, N>(layout, v, field, classes_) ||
          !ExponentFits(layout, field)) {
        break;
      }
      if (layout.letter != std::string_view::npos) {
        element_field_detail::MakeVouchedLetterE(field[layout.letter]);
      }
      all_of &= index;
      any_of |= index;
    }
    if (j == count) {
      // All of one layout: its run pattern, the next run compared whole.
      if (all_of == any_of) MakeRunPattern(any_of, N, count);
      return all;
    }
  }

  std::uint32_t sure = 0;
  std::size_t common = kLayouts;
  bool one_form = true;
  for (std::size_t j = 0; j < count; ++j) {
    char* const field = fields + j * N;
    std::size_t letter = std::string_view::npos;
    std::size_t layout = kLayouts;
    if (SurelyPassesAt<Bytes, N>(field, max_power, letter, layout)) {
      sure |= std::uint32_t{1} << j;
      if (letter != std::string_view::npos) field[letter] = LetterMadeE(field[letter]);
    }
    if (j == 0) common = layout;
    one_form = one_form && layout == common;
  }
  if (sure == all && one_form && common < kLayouts) MakeRunPattern(common, N, count);
  return sure;
}

template <std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPasses(const std::array<char, N>& field,
                                                       int max_power,
                                                       std::size_t& letter) noexcept {
  return SurelyPassesUsing<byte_vector::NativeBytes, N>(field, max_power, letter);
}

template <std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesWithin(const char* field, int max_power,
                                                             std::size_t& letter) noexcept {
  return SurelyPassesWithinUsing<byte_vector::NativeBytes, N>(field, max_power, letter);
}

template <std::size_t N, std::size_t Count>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::CheckRunMakingLettersE(char* fields,
                                                                          int max_power) noexcept {
  return CheckRunMakingLettersEUsing<byte_vector::NativeBytes, N, Count>(fields, max_power);
}

}  // namespace keldo
