#include "keldo/coefficients/quick_number_check.hpp"

#include <cstddef>

namespace keldo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool SurelyPasses(std::string_view text, int max_power) noexcept {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;

  int significant = 0;      // digits from the first non-zero one on
  int fraction_digits = 0;  // digits after the point
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
      if (point) ++fraction_digits;
      if (significant > 0 || c != '0') ++significant;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;

  int exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int exponent_digits = 0;
    while (i < n && IsDigit(text[i]) && exponent_digits < 3) {
      exponent = exponent * 10 + (text[i++] - '0');
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
    if (negative) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;

  // |value| < 10^(significant + exponent - fraction_digits); zero passes.
  return significant == 0 || significant + exponent - fraction_digits <= max_power;
}

}  // namespace keldo
