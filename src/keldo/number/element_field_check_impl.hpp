// The definitions of ElementFieldCheck (element_field_check.hpp), for the
// files that run the check: the coefficient reader, its tests and fuzz
// targets. Compiled into the caller, so that a record's fields are checked
// in one loop without a call per field.
//
// A form is kept as the classes each byte of a vouched field may be of
// (one class, or, at the place before the number, a space or a sign).
// For the comparison each lane gets the byte values of its classes as one
// range and two more bytes: digits "0" to "9"; "D" to "E" and "e"; " ",
// "+" and "-". They come from kLaneBytes, made from the grammar's
// ClassCode over all 256 byte values; a set of classes that does not fit
// that shape is never kept. Bytes from 16 on are compared by their class,
// from kClassTable, made the same way.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

constexpr LaneBytes BytesOf(const std::array<std::uint8_t, 256>& table,
                            std::uint8_t classes) noexcept {
  const auto in = [&](std::size_t b) { return b < 256 && (table[b] & classes) != 0; };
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
  lane.usable = more <= 2;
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

// Each byte value as it leaves an exponent letter's place: "D" made
// "E", every other byte itself.
constexpr std::array<char, 256> MakeDMadeE() noexcept {
  std::array<char, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    table[b] = b == 'D' ? 'E' : static_cast<char>(static_cast<unsigned char>(b));
  }
  return table;
}

inline constexpr std::array<char, 256> kDMadeE = MakeDMadeE();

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
KELDO_SCAN_INLINE Bytes ElementFieldCheck::Accepted(const Lanes& lanes,
                                                    const Bytes& text) noexcept {
  return Bytes::Or(Bytes::InRange(text, Bytes::LoadAligned(lanes.low.data()),
                                  Bytes::LoadAligned(lanes.high.data())),
                   Bytes::Or(Bytes::Equal(text, Bytes::LoadAligned(lanes.one.data())),
                             Bytes::Equal(text, Bytes::LoadAligned(lanes.two.data()))));
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::Matches(const Form& form, const char* field,
                                                  const std::uint8_t* classes) noexcept {
  const Bytes v = [&] {
    if constexpr (N >= kLanes) {
      return Bytes::Load(field);
    } else {
      std::array<char, kLanes> padded{};
      std::memcpy(padded.data(), field, N);
      return Bytes::Load(padded.data());
    }
  }();
  if (!Bytes::AllSet(Accepted(form.lanes, v))) return false;
  for (std::size_t i = kLanes; i < N; ++i) {
    if ((classes[static_cast<unsigned char>(field[i])] & form.accepted[i]) == 0) return false;
  }
  return true;
}

// Whether the exponent of `field`, of `form`, keeps it within the form's
// bound (see Form).
KELDO_SCAN_INLINE bool ElementFieldCheck::ExponentFits(const Form& form,
                                                       const char* field) noexcept {
  std::uint32_t word;
  std::memcpy(&word, field + form.key_from, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return (((word >> form.key_shift) & form.key_mask) ^ form.key_flip) <= form.limit;
}

template <std::size_t N>
void ElementFieldCheck::Remember(const char* field, const RealSyntax& syntax,
                                 int max_power) noexcept {
  const std::uint8_t* const table = classes_;
  Form form;
  std::array<std::uint8_t, kLanes + kMaxTail>& accepted = form.accepted;
  for (std::size_t i = 0; i < N; ++i) accepted[i] = table[static_cast<unsigned char>(field[i])];
  // The place before the number holds a space or a sign; either scans
  // alike, so the form takes both.
  const auto number_at = static_cast<std::size_t>(syntax.integer_digits.data() - field);
  if (number_at > 0) {
    accepted[number_at - 1] = real_syntax_detail::kSpaceClass | real_syntax_detail::kSignClass;
  }
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (i >= N) {
      form.lanes.high[i] = 0xFF;  // low 0: any byte
      continue;
    }
    if (!SetLane(form.lanes, i, accepted[i])) return;
  }

  // A field of this form has at most I digits before its point, so
  // |value| < 10^(I + exponent): it surely passes when its exponent is at
  // most max_power - I.
  const int most = max_power - static_cast<int>(syntax.integer_digits.size());
  if (most < 0) return;  // never for the bounds in use
  form.max_power = max_power;
  form.limit = 0xFFFFFFFFu;
  if (syntax.exponent_letter != std::string_view::npos) {
    // The judgement vouches only for an exponent of one to three digits.
    std::size_t at = syntax.exponent_letter + 1;
    form.letter = syntax.exponent_letter;
    const bool signed_exponent = field[at] == '+' || field[at] == '-';
    if (signed_exponent) ++at;
    const auto digits = static_cast<std::size_t>(syntax.exponent_digits);
    const std::size_t end = at + digits - 1;  // N >= 9: bytes 0 to 3 are the field's
    form.key_from = static_cast<std::uint8_t>(end >= 3 ? end - 3 : 0);
    form.key_shift = static_cast<std::uint8_t>(8 * (form.key_from + 3 - end));
    const std::size_t key_bytes = digits + (signed_exponent ? 1 : 0);
    form.key_mask = key_bytes == 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * key_bytes)) - 1;
    form.key_flip = signed_exponent ? std::uint32_t{'+' ^ '-'} << (8 * digits) : 0;
    int largest = 9;
    for (std::size_t d = 1; d < digits; ++d) largest = largest * 10 + 9;
    form.first_digit_at = static_cast<std::uint8_t>(at);
    if (most < largest) {
      // The first digit below `most`'s first makes the exponent smaller
      // than `most`, whatever its sign.
      int first = most;
      for (std::size_t d = 1; d < digits; ++d) first /= 10;
      form.first_digit_most = first == 0 ? 0 : static_cast<std::uint8_t>('0' + first - 1);
      // A flipped "+" (that is "-", above a flipped "-") and `most` in as
      // many digits as the exponent has, one per byte, the first in the
      // highest: digit texts of one length order as their values.
      form.limit = signed_exponent ? std::uint32_t{'-'} << (8 * digits) : 0;
      int value = most;
      for (std::size_t d = 0; d < digits; ++d, value /= 10) {
        form.limit |= static_cast<std::uint32_t>('0' + value % 10) << (8 * d);
      }
    }
  }
  if (run_.form == next_) run_.width = 0;  // its form is replaced
  forms_[next_] = form;
  next_ = (next_ + 1) % forms_.size();
}

inline void ElementFieldCheck::MakeRunForm(std::size_t form_index, std::size_t width,
                                           std::size_t count) noexcept {
  const Form& form = forms_[form_index];
  const std::size_t size = width * count;
  run_.width = 0;
  if (size < kLanes || size > kLanes * kMaxRunVectors) return;
  const std::size_t vectors = (size + kLanes - 1) / kLanes;
  const bool narrowing = form.first_digit_most != 0xFF && form.first_digit_most != 0;
  for (std::size_t v = 0; v < vectors; ++v) {
    const std::size_t start = std::min(v * kLanes, size - kLanes);
    // The lanes' offsets in their fields, from start % width on.
    std::size_t at = start % width;
    for (std::size_t lane = 0; lane < kLanes; ++lane, at = at + 1 == width ? 0 : at + 1) {
      if (!SetLane(run_.lanes[v], lane, form.accepted[at])) return;
    }
    run_.narrowed[v] = run_.lanes[v];
    if (!narrowing) continue;
    at = start % width;
    for (std::size_t lane = 0; lane < kLanes; ++lane, at = at + 1 == width ? 0 : at + 1) {
      if (at == form.first_digit_at) {
        // A digit lane: its range is "0" to "9", the only bytes it takes.
        run_.narrowed[v].high[lane] = form.first_digit_most;
        run_.narrowed[v].one[lane] = '0';
        run_.narrowed[v].two[lane] = '0';
      }
    }
  }
  run_.narrow = form.first_digit_most != 0;
  run_.form = form_index;
  run_.count = count;
  run_.width = width;
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesAt(const char* bytes, int max_power,
                                                         std::size_t& letter,
                                                         std::size_t& form_index) noexcept {
  static_assert(N >= 9 && N <= kLanes + kMaxTail);
  bool matched = false;
  for (std::size_t k = 0; k < forms_.size(); ++k) {
    const Form& form = forms_[k];
    if (form.max_power != max_power || !Matches<Bytes, N>(form, bytes, classes_)) continue;
    if (ExponentFits(form, bytes)) {
      letter = form.letter;
      form_index = k;
      return true;
    }
    matched = true;  // the same form again: the scan decides, nothing new to keep
    break;
  }
  form_index = forms_.size();
  const RealSyntax syntax = ScanRealSyntax(std::string_view(bytes, N), '.', letters_);
  const bool sure = quick_check_detail::Judge(syntax, max_power);
  letter = sure ? syntax.exponent_letter : std::string_view::npos;
  if (sure && !matched &&
      syntax.integer_digits.size() + syntax.fraction_digits.size() <=
          quick_check_detail::kMaxSureDigits) {
    Remember<N>(bytes, syntax, max_power);
  }
  return sure;
}

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesUsing(const std::array<char, N>& field,
                                                            int max_power,
                                                            std::size_t& letter) noexcept {
  std::size_t form = 0;
  return SurelyPassesAt<Bytes, N>(field.data(), max_power, letter, form);
}

template <typename Bytes, std::size_t N, std::size_t Count>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::SurelyPassingRunUsing(char* fields,
                                                                         int max_power) noexcept {
  static_assert(N >= kLanes && N <= kLanes + kMaxTail);
  static_assert(Count >= 1 && Count <= 32 && N * Count <= kLanes * kMaxRunVectors);
  constexpr std::size_t count = Count;
  constexpr std::uint32_t all = count == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
  constexpr std::size_t size = N * count;
  const auto make_e = [](char& c) { c = c == 'D' ? 'E' : c; };

  if (run_.width == N && run_.count == count && forms_[run_.form].max_power == max_power) {
    // Sixteen bytes at a time, the last sixteen overlapping the ones before.
    constexpr std::size_t whole = size / kLanes;
    constexpr std::size_t vectors = whole + (size % kLanes != 0 ? 1 : 0);
    constexpr std::size_t last = size - kLanes;
    const auto accepted = [&](const std::array<Lanes, kMaxRunVectors>& lanes) {
      Bytes ok = Accepted(lanes[0], Bytes::Load(fields));
      // Seven vectors a step: a third of the loop steps of a record.
      // Unrolled wholly, the lane sets no longer fit the registers.
#pragma GCC unroll 7
      for (std::size_t v = 1; v < whole; ++v) {
        ok = Bytes::And(ok, Accepted(lanes[v], Bytes::Load(fields + v * kLanes)));
      }
      if (vectors != whole) ok = Bytes::And(ok, Accepted(lanes[whole], Bytes::Load(fields + last)));
      return Bytes::AllSet(ok);
    };
    const Form& form = forms_[run_.form];
    // Exponents whose first digits are small enough all fit; else each
    // field's key decides.
    bool fit = run_.narrow && accepted(run_.narrowed);
    if (!fit && accepted(run_.lanes)) {
      fit = true;
#pragma GCC unroll 32
      for (std::size_t j = 0; j < count; ++j) fit &= ExponentFits(form, fields + j * N);
    }
    if (fit) {
      if (form.letter != std::string_view::npos) {
        // "D" made "E"; the other letters stay.
        char* const letters = fields + form.letter;
#pragma GCC unroll 32
        for (std::size_t j = 0; j < count; ++j) {
          letters[j * N] =
              element_field_detail::kDMadeE[static_cast<unsigned char>(letters[j * N])];
        }
      }
      return all;
    }
  }

  std::uint32_t sure = 0;
  std::size_t common = forms_.size();
  bool one_form = true;
  for (std::size_t j = 0; j < count; ++j) {
    char* const field = fields + j * N;
    std::size_t letter = std::string_view::npos;
    std::size_t form = forms_.size();
    if (SurelyPassesAt<Bytes, N>(field, max_power, letter, form)) {
      sure |= std::uint32_t{1} << j;
      if (letter != std::string_view::npos) make_e(field[letter]);
    }
    if (j == 0) common = form;
    one_form = one_form && form == common;
  }
  if (sure == all && one_form && common < forms_.size()) MakeRunForm(common, N, count);
  return sure;
}

template <std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPasses(const std::array<char, N>& field,
                                                       int max_power,
                                                       std::size_t& letter) noexcept {
  return SurelyPassesUsing<byte_vector::NativeBytes, N>(field, max_power, letter);
}

template <std::size_t N, std::size_t Count>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::SurelyPassingRun(char* fields,
                                                                    int max_power) noexcept {
  return SurelyPassingRunUsing<byte_vector::NativeBytes, N, Count>(fields, max_power);
}

}  // namespace keldo
