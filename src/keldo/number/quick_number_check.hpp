// QuickNumberCheck: a fast, conservative answer to "would this text pass
// its check?" for the element fields, whose converted values are discarded.
//
// It reads the text once with ScanRealSyntax (real_syntax.hpp), the same
// grammar ParseReal reads, and judges the syntax without computing a value.
// SurelyPasses(text, max_power) is true only when ParseReal(text, '.')
// certainly accepts the text and its magnitude is certainly below
// 10^max_power, so that rounding it to the target precision cannot
// overflow (max_power 38 for single, 308 for double). It vouches only for
// a strict subset of the grammar: at least one digit (not the mark alone),
// at most 19 significant digits (which the digit accumulation holds
// exactly), and, where there is an exponent letter, one to three exponent
// digits. Anything else answers false, and the caller then runs the full
// check, which gives the exact failure where there is one.
//
// The overloads for a std::array are the same check compiled for a text
// whose size is known, as the element fields' are; the coefficient reader
// runs them once per field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keldo/number/real_syntax.hpp"

namespace keldo {

// The judgement on a scanned text, for a caller that scanned it itself.
bool SurelyPasses(const RealSyntax& syntax, int max_power) noexcept;

bool SurelyPasses(std::string_view text, int max_power) noexcept;

// The check of one element coefficient field in its single pass, which
// also finds the field's "D": a field that passes holds no "D" but, maybe,
// its exponent letter, which the caller then turns into "E". The answer is
// SurelyPasses of the field with that letter turned into "E". When true,
// `letter` is the offset of the exponent letter ("E", "e" or "D"), or npos
// when there is none; when false, npos.
bool SurelyPassesWithD(std::string_view field, int max_power, std::size_t& letter) noexcept;

namespace quick_check_detail {

// 19 significant digits: the accumulation A := A * 10 + digit stays exact
// below 2^64, so it certainly cannot overflow.
inline constexpr std::size_t kMaxSureDigits = 19;
inline constexpr int kMaxSureExponentDigits = 3;

KELDO_SCAN_INLINE std::size_t LeadingZeros(std::string_view digits) noexcept {
  std::size_t n = 0;
  while (n != digits.size() && digits[n] == '0') ++n;
  return n;
}

KELDO_SCAN_INLINE bool Judge(const RealSyntax& syntax, int max_power) noexcept {
  if (!syntax.accepted) return false;
  const std::string_view integer = syntax.integer_digits;
  const std::string_view fraction = syntax.fraction_digits;
  if (integer.empty() && fraction.empty()) return false;
  if (syntax.exponent_letter != std::string_view::npos &&
      (syntax.exponent_digits == 0 || syntax.exponent_digits > kMaxSureExponentDigits)) {
    return false;
  }
  // The digits from the first non-zero one on, mark left out.
  const std::size_t integer_zeros = LeadingZeros(integer);
  const std::size_t significant = integer_zeros != integer.size()
                                      ? integer.size() - integer_zeros + fraction.size()
                                      : fraction.size() - LeadingZeros(fraction);
  if (significant == 0) return true;  // zero, whatever its exponent
  if (significant > kMaxSureDigits) return false;
  // |value| < 10^(significant + exponent - fraction digits).
  return static_cast<std::int64_t>(significant) + syntax.exponent -
             static_cast<std::int64_t>(fraction.size()) <=
         max_power;
}

KELDO_SCAN_INLINE bool JudgeWithD(std::string_view field, int max_power,
                                  std::size_t& letter) noexcept {
  const RealSyntax syntax = ScanRealSyntax(field, '.', ExponentLetters::kEOrD);
  const bool sure = Judge(syntax, max_power);
  letter = sure ? syntax.exponent_letter : std::string_view::npos;
  return sure;
}

}  // namespace quick_check_detail

// ElementFieldCheck: SurelyPassesWithD for the coefficient fields of one
// file in turn. It gives the same answer and the same `letter` for every
// field, and skips the scan for a field written in the form of one it
// vouched for before.
//
// Why the form decides: ScanRealSyntax's verdict and every offset it finds
// follow from the class of each byte alone (space, digit, sign, decimal
// mark, exponent letter, anything else: real_syntax_detail::ClassCode)
// once the exponent has at most three digits, since the stop at 500 then
// never cuts it short. Of the values, Judge needs only the exponent and
// the count of significant digits. So a form keeps the classes of a field
// that passed, its exponent's offsets and its I integer digits, and only
// forms with I + F <= 19 digits in all (F after the mark) are kept. A
// field of that form has at most I + F significant digits, so
// |value| < 10^(I + F + exponent - F) = 10^(I + exponent): it surely
// passes when I + exponent <= max_power, the exponent read from its own
// digits. Example: " 0.1234567890D+05" has I = 1 and exponent 5, and
// 1 + 5 <= 38. Where that bound does not hold (a zero with a large
// exponent, say) or the form is new, the scan and Judge decide, and a new
// form that passes is kept.
//
// Forms are kept in eight places, each form in the one its spaces and
// signs choose (a field's forms differ mostly there, and a file's fields
// take their few forms at random): a field is compared with one form
// only, so no branch waits on which form it has. Two forms that choose the
// same place take it in turn.
//
// The forms are compared sixteen bytes at a time: fields of 16 to 24
// bytes (the coefficient fields have 17) on targets with SSE2. Elsewhere
// every field takes SurelyPassesWithD's path.
class ElementFieldCheck {
 public:
  template <std::size_t N>
  KELDO_SCAN_INLINE bool SurelyPassesWithD(const std::array<char, N>& field, int max_power,
                                           std::size_t& letter) noexcept;

 private:
#if defined(__SSE2__)
  static constexpr std::size_t kForms = 8;
  static constexpr std::uint8_t kNone = 0xFF;

  struct Form {
    // The classes of bytes 0 to 15, and of the bytes after them (byte
    // 16 + i in bits 8i to 8i + 7). A byte is of one class at most, so no
    // byte's code is 0xFF and an unused form matches no field.
    __m128i head = _mm_set1_epi8(-1);
    std::uint64_t tail = 0;
    std::uint8_t letter = kNone;
    std::uint8_t exponent_sign = kNone;
    std::uint8_t exponent_at = 0;
    std::uint8_t exponent_digits = 0;
    std::uint8_t integer_digits = 0;
  };

  // The place of the form whose bytes 0 to 15 have these classes: a
  // multiplicative hash of where the spaces and the signs stand, so that
  // a sign in place of a space moves the form.
  static KELDO_SCAN_INLINE std::size_t PlaceOf(
      const real_syntax_detail::SixteenClasses& classes) noexcept {
    const auto spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(classes.space));
    const auto signs = static_cast<std::uint32_t>(_mm_movemask_epi8(classes.sign));
    // 2^32 / golden ratio: spreads the sum over the top three bits.
    return ((spaces + 3 * signs) * 0x9E3779B1u) >> 29;
  }
  static_assert(kForms == 8, "PlaceOf yields three bits");

  std::array<Form, kForms> forms_{};
#endif
};

template <std::size_t N>
KELDO_SCAN_INLINE bool ElementFieldCheck::SurelyPassesWithD(const std::array<char, N>& field,
                                                            int max_power,
                                                            std::size_t& letter) noexcept {
#if defined(__SSE2__)
  if constexpr (N >= 16 && N <= 24) {
    namespace detail = real_syntax_detail;
    const detail::SixteenClasses classes =
        detail::ClassifySixteen(field.data(), '.', ExponentLetters::kEOrD);
    const __m128i head = detail::ClassCodes(classes);
    std::uint64_t tail = 0;
    for (std::size_t i = 16; i < N; ++i) {
      const std::uint8_t code = detail::ClassCode(field[i], '.', ExponentLetters::kEOrD);
      tail |= std::uint64_t{code} << 8 * (i - 16);
    }
    Form& form = forms_[PlaceOf(classes)];
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(head, form.head)) == 0xFFFF && tail == form.tail) {
      int exponent = 0;
      for (std::size_t k = 0; k < form.exponent_digits; ++k) {
        exponent = exponent * 10 + (field[form.exponent_at + k] - '0');
      }
      if (form.exponent_sign != kNone && field[form.exponent_sign] == '-') exponent = -exponent;
      if (form.integer_digits + exponent <= max_power) {
        letter = form.letter == kNone ? std::string_view::npos : form.letter;
        return true;
      }
    }

    const RealSyntax syntax =
        ScanRealSyntax(std::string_view(field.data(), N), '.', ExponentLetters::kEOrD);
    const bool sure = quick_check_detail::Judge(syntax, max_power);
    letter = sure ? syntax.exponent_letter : std::string_view::npos;
    if (sure && syntax.integer_digits.size() + syntax.fraction_digits.size() <=
                    quick_check_detail::kMaxSureDigits) {
      form = Form{head, tail, kNone, kNone, 0, 0,
                  static_cast<std::uint8_t>(syntax.integer_digits.size())};
      if (syntax.exponent_letter != std::string_view::npos) {
        // Judge vouches only for an exponent with digits: bytes follow.
        std::size_t at = syntax.exponent_letter + 1;
        form.letter = static_cast<std::uint8_t>(syntax.exponent_letter);
        if (field[at] == '+' || field[at] == '-') {
          form.exponent_sign = static_cast<std::uint8_t>(at++);
        }
        form.exponent_at = static_cast<std::uint8_t>(at);
        form.exponent_digits = static_cast<std::uint8_t>(syntax.exponent_digits);
      }
    }
    return sure;
  }
#endif
  return quick_check_detail::JudgeWithD(std::string_view(field.data(), N), max_power, letter);
}

template <std::size_t N>
KELDO_SCAN_INLINE bool SurelyPasses(const std::array<char, N>& text, int max_power) noexcept {
  return quick_check_detail::Judge(ScanRealSyntax(std::string_view(text.data(), N), '.'),
                                   max_power);
}

template <std::size_t N>
KELDO_SCAN_INLINE bool SurelyPassesWithD(const std::array<char, N>& field, int max_power,
                                         std::size_t& letter) noexcept {
  return quick_check_detail::JudgeWithD(std::string_view(field.data(), N), max_power, letter);
}

}  // namespace keldo
