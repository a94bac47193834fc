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
// The overloads for a std::array are the same check for a text whose size
// is known, as the element fields' are. ElementFieldCheck
// (element_field_check.hpp) gives the same answers faster, field after
// field of one file.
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
