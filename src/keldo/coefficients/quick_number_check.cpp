/*
 * Scans a number text once, left to right, without converting it, and bounds its magnitude by
 * counting digits. The scan settles the syntax first; the digit count and the exponent then give a
 * power of ten that the value stays below.
 */
#include "keldo/coefficients/quick_number_check.hpp"

#include <cstddef>

namespace keldo {

namespace {

// A character below '0' wraps to a large unsigned value, so one comparison tests both ends of the
// range.
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

const char* SkipDigits(const char* p, const char* end) {
  while (p != end && IsDigit(*p)) ++p;
  return p;
}

const char* SkipZeros(const char* p, const char* end) {
  while (p != end && *p == '0') ++p;
  return p;
}

}  // namespace

bool SurelyPasses(std::string_view text, int max_power) noexcept {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && *p == ' ') ++p;
  while (end != p && end[-1] == ' ') --end;
  if (p != end && (*p == '+' || *p == '-')) ++p;

  // Integer digits, then an optional point and fraction digits.
  const char* integer_begin = p;
  const char* integer_end = p = SkipDigits(p, end);
  const char* fraction_begin = p;
  const char* fraction_end = p;
  if (p != end && *p == '.') {
    fraction_begin = p + 1;
    fraction_end = p = SkipDigits(fraction_begin, end);
  }
  // A lone point or a blank text has no digit at all.
  if (integer_end == integer_begin && fraction_end == fraction_begin) return false;

  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* exponent_begin = p;
    while (p != end && IsDigit(*p) && p - exponent_begin < 3) exponent = exponent * 10 + (*p++ - '0');
    if (p == exponent_begin) return false;
    if (negative) exponent = -exponent;
  }
  // Whatever the scan did not consume ends up here, including a fourth exponent digit or an
  // exponent letter "D".
  if (p != end) return false;

  // The digits from the first non-zero one on, point left out.
  int significant = 0;
  const char* first = SkipZeros(integer_begin, integer_end);
  if (first != integer_end) {
    // Zeros after the first non-zero digit count too: "12.50" gives 4 digits, 2 of them in the
    // fraction, so the bound is 10^2.
    significant = static_cast<int>((integer_end - first) + (fraction_end - fraction_begin));
  } else {
    first = SkipZeros(fraction_begin, fraction_end);
    significant = static_cast<int>(fraction_end - first);
  }
  // For "0.00123E+05", 3 significant digits + 5 - 5 fraction digits give 3, and the value 123 is
  // below 10^3.
  const auto fraction_digits = static_cast<int>(fraction_end - fraction_begin);
  // |value| < 10^(significant + exponent - fraction_digits); zero passes.
  return significant == 0 || significant + exponent - fraction_digits <= max_power;
}

}  // namespace keldo
