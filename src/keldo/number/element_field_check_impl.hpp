// The definitions of ElementFieldCheck (element_field_check.hpp), for the
// files that run the check: the coefficient reader, its tests and fuzz
// targets. Compiled into the caller, so that a record's fields are checked
// in one loop without a call per field.
//
// A form is kept as the classes each byte of a vouched field may be of
// (one class, or, at the place before the number, a space or a sign). The
// comparison of a field with a form takes, for each of the first sixteen
// bytes, "is a digit" where the form has a digit and "is one of the up to
// three bytes of the form's classes" elsewhere; those bytes come from
// kClassBytes, which is made from the grammar's ClassCode over all 256
// byte values. Bytes from 16 on are compared by their class, from
// kClassTable, made the same way.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

// The byte values of each set of classes a form's lane accepts (the
// digits excepted, which the comparison tests as a range), in increasing
// order and repeated to fill three places; `count` 0 where a set has more
// than three, which no form then uses.
struct ClassBytes {
  std::array<std::uint8_t, 3> bytes{};
  std::size_t count = 0;
};

constexpr ClassBytes BytesOf(const std::array<std::uint8_t, 256>& table,
                             std::uint8_t classes) noexcept {
  ClassBytes result;
  std::size_t found = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if ((table[b] & classes) == 0) continue;
    if (found < 3) result.bytes[found] = static_cast<std::uint8_t>(b);
    ++found;
  }
  if (found == 0 || found > 3) return ClassBytes{};
  for (std::size_t i = found; i < 3; ++i) result.bytes[i] = result.bytes[found - 1];
  result.count = found;
  return result;
}

// Every set of the five class bits, for either table.
constexpr std::array<ClassBytes, 32> MakeClassBytes(
    const std::array<std::uint8_t, 256>& table) noexcept {
  std::array<ClassBytes, 32> all{};
  for (std::size_t classes = 0; classes < 32; ++classes) {
    all[classes] = BytesOf(table, static_cast<std::uint8_t>(classes));
  }
  return all;
}

inline constexpr std::array<ClassBytes, 32> kClassBytesE = MakeClassBytes(kClassTableE);
inline constexpr std::array<ClassBytes, 32> kClassBytesEOrD = MakeClassBytes(kClassTableEOrD);

// The digits are one range, as the vector comparison takes them.
static_assert([] {
  for (std::size_t b = 0; b < 256; ++b) {
    const bool digit = b >= '0' && b <= '9';
    if (((kClassTableEOrD[b] & real_syntax_detail::kDigitClass) != 0) != digit) return false;
  }
  return true;
}());

}  // namespace element_field_detail

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::Matches(const Form& form, const char* field,
                                                  const std::uint8_t* classes) noexcept {
  const Bytes v = [&] {
    if constexpr (N >= kLanes) {
      return Bytes::Load(field);
    } else {
      std::array<char, kLanes> padded{};
      for (std::size_t i = 0; i < N; ++i) padded[i] = field[i];
      return Bytes::Load(padded.data());
    }
  }();
  const Bytes alternatives =
      Bytes::Or(Bytes::Equal(v, Bytes::Load(form.bytes[0].data())),
                Bytes::Or(Bytes::Equal(v, Bytes::Load(form.bytes[1].data())),
                          Bytes::Equal(v, Bytes::Load(form.bytes[2].data()))));
  Bytes ok = Bytes::Or(Bytes::And(Bytes::Digits(v), Bytes::Load(form.digits.data())), alternatives);
  if constexpr (N < kLanes) ok = Bytes::Or(ok, Bytes::Load(form.beyond.data()));
  if (!Bytes::AllSet(ok)) return false;
  for (std::size_t i = kLanes; i < N; ++i) {
    if ((classes[static_cast<unsigned char>(field[i])] & form.accepted[i]) == 0) return false;
  }
  return true;
}

// Whether the exponent of `field`, of `form`, keeps it within the form's
// bound (see Form).
KELDO_SCAN_INLINE bool ElementFieldCheck::ExponentFits(const Form& form,
                                                       const char* field) noexcept {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(field[i]));
  };
  const std::size_t end = form.exponent_end;
  const std::uint32_t exponent =
      ((byte(end - 2) << 16) | (byte(end - 1) << 8) | byte(end)) & form.exponent_mask;
  return field[form.minus_at] == '-' || exponent <= form.limit;
}

template <std::size_t N>
void ElementFieldCheck::Remember(const char* field, const RealSyntax& syntax,
                                 int max_power) noexcept {
  namespace detail = element_field_detail;
  const std::uint8_t* const table = classes_;
  const auto& class_bytes =
      letters_ == ExponentLetters::kE ? detail::kClassBytesE : detail::kClassBytesEOrD;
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
      form.beyond[i] = 0xFF;
      continue;
    }
    if (accepted[i] == real_syntax_detail::kDigitClass) {
      form.digits[i] = 0xFF;
      for (auto& bytes : form.bytes) bytes[i] = '0';
      continue;
    }
    const detail::ClassBytes& bytes = class_bytes[accepted[i]];
    if (bytes.count == 0) return;
    for (std::size_t k = 0; k < kAlternatives; ++k) form.bytes[k][i] = bytes.bytes[k];
  }

  // A field of this form has at most I digits before its point, so
  // |value| < 10^(I + exponent): it surely passes when its exponent is at
  // most max_power - I.
  const int most = max_power - static_cast<int>(syntax.integer_digits.size());
  if (most < 0) return;  // never for the bounds in use
  form.max_power = max_power;
  if (syntax.exponent_letter == std::string_view::npos) {
    form.limit = 0xFFFFFFu;
    // A lane with a digit: never a minus in a field of this form.
    form.minus_at = static_cast<std::uint8_t>(
        std::find(accepted.begin(), accepted.begin() + N, real_syntax_detail::kDigitClass) -
        accepted.begin());
  } else {
    // The judgement vouches only for an exponent of one to three digits.
    std::size_t at = syntax.exponent_letter + 1;
    form.letter = syntax.exponent_letter;
    const bool signed_exponent = field[at] == '+' || field[at] == '-';
    if (signed_exponent) ++at;
    const auto digits = static_cast<std::size_t>(syntax.exponent_digits);
    form.exponent_end = static_cast<std::uint8_t>(at + digits - 1);
    form.minus_at = signed_exponent ? static_cast<std::uint8_t>(at - 1) : form.exponent_end;
    form.exponent_mask = 0xFFFFFFu >> (8 * (3 - digits));
    int largest = 9;
    for (std::size_t d = 1; d < digits; ++d) largest = largest * 10 + 9;
    if (most >= largest) {
      form.limit = 0xFFFFFFu;
    } else {
      // `most` in as many digits as the exponent has, one per byte, the
      // first in the highest: digit texts of one length order as their
      // values.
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
  namespace detail = element_field_detail;
  const auto& class_bytes =
      letters_ == ExponentLetters::kE ? detail::kClassBytesE : detail::kClassBytesEOrD;
  const Form& form = forms_[form_index];
  const std::size_t size = width * count;
  run_.width = 0;
  if (size < kLanes || size > kLanes * kMaxRunVectors) return;
  const std::size_t vectors = (size + kLanes - 1) / kLanes;
  for (std::size_t v = 0; v < vectors; ++v) {
    const std::size_t start = std::min(v * kLanes, size - kLanes);
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const std::uint8_t accepted = form.accepted[(start + lane) % width];
      const bool digit = accepted == real_syntax_detail::kDigitClass;
      run_.digits[v][lane] = digit ? 0xFF : 0x00;
      const detail::ClassBytes& bytes = class_bytes[accepted];
      if (!digit && bytes.count == 0) return;
      for (std::size_t k = 0; k < kAlternatives; ++k) {
        run_.bytes[k][v][lane] = digit ? std::uint8_t{'0'} : bytes.bytes[k];
      }
    }
  }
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

template <typename Bytes, std::size_t N>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::SurelyPassingRunUsing(char* fields,
                                                                         std::size_t count,
                                                                         int max_power) noexcept {
  static_assert(N >= kLanes && N <= kLanes + kMaxTail);
  const std::uint32_t all = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
  const std::size_t size = N * count;
  const auto make_e = [](char& c) { c = c == 'D' ? 'E' : c; };  // no branch: E and D alternate

  if (run_.width == N && run_.count == count && forms_[run_.form].max_power == max_power) {
    bool all_match = true;
    const std::size_t vectors = (size + kLanes - 1) / kLanes;
    for (std::size_t v = 0; v < vectors; ++v) {
      const Bytes text = Bytes::Load(fields + std::min(v * kLanes, size - kLanes));
      const Bytes ok = Bytes::Or(
          Bytes::And(Bytes::Digits(text), Bytes::Load(run_.digits[v].data())),
          Bytes::Or(Bytes::Equal(text, Bytes::Load(run_.bytes[0][v].data())),
                    Bytes::Or(Bytes::Equal(text, Bytes::Load(run_.bytes[1][v].data())),
                              Bytes::Equal(text, Bytes::Load(run_.bytes[2][v].data())))));
      all_match = all_match && Bytes::AllSet(ok);
    }
    if (all_match) {
      const Form& form = forms_[run_.form];
      bool fit = true;
      for (std::size_t j = 0; j < count; ++j) fit = fit && ExponentFits(form, fields + j * N);
      if (fit) {
        if (form.letter != std::string_view::npos) {
          for (std::size_t j = 0; j < count; ++j) make_e(fields[j * N + form.letter]);
        }
        return all;
      }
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

template <std::size_t N>
KELDO_SCAN_INLINE std::uint32_t ElementFieldCheck::SurelyPassingRun(char* fields,
                                                                    std::size_t count,
                                                                    int max_power) noexcept {
  return SurelyPassingRunUsing<byte_vector::NativeBytes, N>(fields, count, max_power);
}

}  // namespace keldo
