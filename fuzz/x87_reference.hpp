// An independent model of the real text forms on the x87 unit itself.
//
// The core carries out its 80-bit extended arithmetic in software. On x86
// the compiler's long double is that very format, and every long double
// operation rounds once to a 64-bit significand, ties to even, with all
// exceptions masked and reported in the sticky flags: exactly the machine
// the text rules are written for. This header follows the rules step by
// step in long double, so the fuzz targets can compare the core with it bit
// for bit. Compile its users with -ffp-model=strict so that the flag tests
// stay where they are written.
#pragma once

#if !(defined(__x86_64__) || defined(__i386__))
#error "the x87 reference needs an x86 long double"
#endif

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "keldo/number/extended_real.hpp"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");

namespace keldo::fuzz {

// The same value as a core ExtendedReal, field by field.
inline ExtendedReal FromLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&sign_and_exponent, bytes + 8, sizeof sign_and_exponent);
  return ExtendedReal::FromParts((sign_and_exponent & 0x8000U) != 0,
                                 static_cast<std::uint16_t>(sign_and_exponent & 0x7FFFU),
                                 significand);
}

inline long double ToLongDouble(const ExtendedReal& value) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = value.Significand();
  const auto sign_and_exponent = static_cast<std::uint16_t>(
      value.BiasedExponent() | (value.IsNegative() ? 0x8000U : 0U));
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &sign_and_exponent, sizeof sign_and_exponent);
  long double result = 0;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// The power tables: the extended real nearest to each power of ten, from
// the C library's correctly rounded strtold.
struct PowerTables {
  long double small[32];
  long double medium[16];  // 10^(32k), k = 1..15
  long double large[10];   // 10^(512j), j = 1..9
  PowerTables() {
    for (int i = 0; i < 32; ++i) small[i] = Power(i);
    for (int k = 1; k < 16; ++k) medium[k] = Power(32 * k);
    for (int j = 1; j < 10; ++j) large[j] = Power(512 * j);
    medium[0] = large[0] = 1;
  }
  static long double Power(int n) {
    const std::string text = "1e" + std::to_string(n);
    return std::strtold(text.c_str(), nullptr);
  }
};

inline const PowerTables& Powers() {
  static const PowerTables tables;
  return tables;
}

inline long double ReferenceScaleByPowerOfTen(long double x, int n) {
  if (n == 0) return x;
  if (n <= -5120) return 0.0L;
  const PowerTables& p = Powers();
  const int m = n < 0 ? -n : n;
  const long double factors[3] = {p.small[m % 32], p.medium[(m / 32) % 16],
                                  p.large[m / 512]};
  const bool apply[3] = {true, (m / 32) % 16 != 0, m / 512 != 0};
  for (int i = 0; i < 3; ++i) {
    if (!apply[i]) continue;
    x = n > 0 ? x * factors[i] : x / factors[i];
  }
  return x;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ParseReal step by step; nullopt where it fails.
inline std::optional<long double> ReferenceParseReal(std::string_view text, char mark) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::size_t i = 0;
  const auto at = [&](std::size_t j) { return j < text.size() ? text[j] : '\0'; };
  while (at(i) == ' ') ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';
  long double a = 0;
  bool consumed = false;
  while (i < text.size() && IsDigit(text[i])) {
    a = a * 10;
    a = a + (text[i++] - '0');
    consumed = true;
  }
  int k = 0;
  if (i < text.size() && text[i] == mark) {
    ++i;
    consumed = true;
    while (i < text.size() && IsDigit(text[i])) {
      a = a * 10;
      a = a + (text[i++] - '0');
      ++k;
    }
  }
  if (!consumed) return std::nullopt;
  int x = 0;
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    bool minus = false;
    if (at(i) == '+' || at(i) == '-') minus = text[i++] == '-';
    while (i < text.size() && IsDigit(text[i])) {
      x = 10 * x + (text[i++] - '0');
      if (x >= 500) break;
    }
    if (minus) x = -x;
  }
  while (at(i) == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  long double value = ReferenceScaleByPowerOfTen(a, x - k);
  if (negative) value = -value;
  const bool failed = std::fetestexcept(FE_OVERFLOW | FE_INVALID) != 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (failed) return std::nullopt;
  return value;
}

// FormatReal step by step, for a finite double.
inline std::string ReferenceFormatReal(double v, char mark) {
  const long double x = v;
  if (x == 0) return "0";
  const long double magnitude = std::fabs(x);
  const int b = std::ilogb(magnitude);
  // floor(b * 19728 / 65536) + 1, the floor towards minus infinity.
  const long long product = static_cast<long long>(b) * 19728;
  int e = static_cast<int>((product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + 1);
  std::uint64_t n = 0;
  for (;;) {
    long double s = ReferenceScaleByPowerOfTen(magnitude, 18 - e);
    s = std::nearbyint(s);
    if (s >= 1e18L) {
      s = s / 10;
      e += 1;
    }
    const long double rounded = std::nearbyint(s);
    if (rounded < 1e17L) {
      e -= 1;
      continue;
    }
    n = static_cast<std::uint64_t>(rounded);
    break;
  }
  std::string digits = std::to_string(n);  // 18 digits
  std::string g = digits.substr(0, 15);
  if (digits[15] >= '5') {
    int j = 14;
    while (j >= 0 && g[static_cast<std::size_t>(j)] == '9') g[static_cast<std::size_t>(j--)] = '0';
    if (j < 0) {
      g = "1";
      e += 1;
    } else {
      g[static_cast<std::size_t>(j)] = static_cast<char>(g[static_cast<std::size_t>(j)] + 1);
    }
  }
  while (g.size() > 1 && g.back() == '0') g.pop_back();

  std::string out = x < 0 ? "-" : "";
  const auto g_size = static_cast<int>(g.size());
  if (e > 15 || e < -3) {
    out += g[0];
    if (g.size() > 1) out += mark + g.substr(1);
    out += 'E';
    out += std::to_string(e - 1);
  } else if (e >= 1) {
    if (g_size <= e) {
      out += g + std::string(static_cast<std::size_t>(e - g_size), '0');
    } else {
      out += g.substr(0, static_cast<std::size_t>(e)) + mark + g.substr(static_cast<std::size_t>(e));
    }
  } else {
    out += std::string("0") + mark + std::string(static_cast<std::size_t>(-e), '0') + g;
  }
  return out;
}

// From this magnitude on, FormatReal's 15 digits round a double up beyond
// the largest double ("1.79769313486232E308"), so the text no longer reads
// back as a double.
inline constexpr double kFormatsBeyondLargestDouble = 1.797693134862315e308;

}  // namespace keldo::fuzz
