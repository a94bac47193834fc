#include "keldo/number/quick_number_check.hpp"

#include <cstdint>

namespace keldo {

namespace {

// 19 significant digits: the accumulation A := A * 10 + digit stays exact
// below 2^64, so it certainly cannot overflow.
constexpr std::size_t kMaxSureDigits = 19;
constexpr int kMaxSureExponentDigits = 3;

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

}  // namespace

bool SurelyPasses(const RealSyntax& syntax, int max_power) noexcept {
  return Judge(syntax, max_power);
}

bool SurelyPasses(std::string_view text, int max_power) noexcept {
  return Judge(ScanRealSyntax(text, '.'), max_power);
}

bool SurelyPassesWithD(std::string_view field, int max_power, std::size_t& letter) noexcept {
  const RealSyntax syntax = ScanRealSyntax(field, '.', ExponentLetters::kEOrD);
  letter = std::string_view::npos;
  if (!Judge(syntax, max_power)) return false;
  letter = syntax.exponent_letter;
  return true;
}

}  // namespace keldo
