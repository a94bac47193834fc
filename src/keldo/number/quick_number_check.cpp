/*
 * Gives the header's inline Judge and JudgeWithD out-of-line entry points, so the answers agree
 * with the array overloads; the text forms take "." as the mark, whatever DecimalMark() returns.
 */
#include "keldo/number/quick_number_check.hpp"

namespace keldo {

bool SurelyPasses(const RealSyntax& syntax, int max_power) noexcept {
  return quick_check_detail::Judge(syntax, max_power);
}

bool SurelyPasses(std::string_view text, int max_power) noexcept {
  return quick_check_detail::Judge(ScanRealSyntax(text, '.'), max_power);
}

bool SurelyPassesWithD(std::string_view field, int max_power, std::size_t& letter) noexcept {
  return quick_check_detail::JudgeWithD(field, max_power, letter);
}

}  // namespace keldo
