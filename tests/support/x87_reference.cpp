/*
 * Converts decimal text to long double, and doubles to decimal text, one rounded long double step
 * at a time. Both directions share one scaling routine, which draws on power tables built once at
 * first use. Parsing gathers the digits into an integer and then scales it; formatting scales the
 * number to 18 integer digits and finishes the work on them as text. Intermediate values sit in
 * volatile variables, so each step is really carried out and stored.
 */
#include "support/x87_reference.hpp"

#if KELDO_HAS_X87_REFERENCE

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace keldo::x87 {

namespace {

// The powers of ten the scaling steps use, each the long double nearest to
// the exact power.
struct PowerTables {
  long double small[32];   // 10^i, i = 0..31
  long double medium[16];  // 10^(32k), k = 1..15 (entry 0 unused)
  long double large[10];   // 10^(512j), j = 1..9 (entry 0 unused)

  PowerTables() {
    for (int i = 0; i < 32; ++i) small[i] = Power(i);
    for (int k = 1; k < 16; ++k) medium[k] = Power(32 * k);
    for (int j = 1; j < 10; ++j) large[j] = Power(512 * j);
    medium[0] = large[0] = 1;
  }

  // The text has no decimal mark, so the locale's choice of mark cannot affect strtold.
  static long double Power(int n) {
    const std::string text = "1e" + std::to_string(n);
    return std::strtold(text.c_str(), nullptr);
  }
};

const PowerTables& Powers() {
  static const PowerTables tables;
  return tables;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Keeps64Bits() {
  // volatile keeps the sum from being folded at compile time. 2^-63 is the last place of a 64-bit
  // significand holding 1; with 53 bits the sum rounds back to 1.
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-63L;
  return one + tiny != one;
}

ExtendedReal FromLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  // The low 8 bytes hold the significand and the next two the sign bit and 15-bit exponent; what
  // follows is padding.
  std::memcpy(&significand, bytes, sizeof significand);
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&sign_and_exponent, bytes + 8, sizeof sign_and_exponent);
  return ExtendedReal::FromParts((sign_and_exponent & 0x8000U) != 0,
                                 static_cast<std::uint16_t>(sign_and_exponent & 0x7FFFU),
                                 significand);
}

long double ToLongDouble(const ExtendedReal& value) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = value.Significand();
  const auto sign_and_exponent =
      static_cast<std::uint16_t>(value.BiasedExponent() | (value.IsNegative() ? 0x8000U : 0U));
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &sign_and_exponent, sizeof sign_and_exponent);
  long double result = 0;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// n must not exceed 5119 (31 + 480 + 4608), or the index into `large` runs past its end. ParseReal
// passes at most 4999.
long double ScaleByPowerOfTen(long double x, int n) {
  if (n == 0) return x;
  if (n <= -5120) return 0.0L;
  const PowerTables& p = Powers();
  const int m = n < 0 ? -n : n;
  // For n = -1000 this picks 10^8, 10^480 and 10^512, and x is divided by them in that order;
  // another order could round differently.
  const long double factors[3] = {p.small[m % 32], p.medium[(m / 32) % 16], p.large[m / 512]};
  const bool apply[3] = {true, (m / 32) % 16 != 0, m / 512 != 0};
  volatile long double r = x;
  for (int i = 0; i < 3; ++i) {
    if (!apply[i]) continue;
    r = n > 0 ? r * factors[i] : r / factors[i];
  }
  return r;
}

std::optional<long double> ParseReal(std::string_view text, char mark) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  // Gives NUL past the end, so the single-character tests below need no bounds check.
  const auto at = [&](std::size_t j) { return j < text.size() ? text[j] : '\0'; };
  while (at(i) == ' ') ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';
  volatile long double a = 0;
  bool consumed = false;
  while (i < text.size() && IsDigit(text[i])) {
    a = a * 10;
    a = a + (text[i++] - '0');
    consumed = true;
  }
  long long k = 0;
  if (i < text.size() && text[i] == mark) {
    ++i;
    // The mark alone counts as a number: "." parses as zero.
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
      // Caps x at 4999. In "1E5000" the last 0 stays unread, so the end-of-text check rejects it.
      if (x >= 500) break;
    }
    if (minus) x = -x;
  }
  while (at(i) == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  // The overflow flag is set exactly when the digits or the scaling give
  // an infinity (an infinite A stays one while digits are added), and no
  // step can raise the invalid-operation flag; the scaling of an infinite
  // A to zero below 10^-5120 must not hide its overflow.
  if (std::isinf(a)) return std::nullopt;
  // Below -5120 every scale gives zero; the bound keeps n an int.
  const long long n = x - k < -5120 ? -5120 : x - k;
  long double value = ScaleByPowerOfTen(a, static_cast<int>(n));
  if (std::isinf(value)) return std::nullopt;
  // Applied last, so "-0" gives negative zero.
  if (negative) value = -value;
  return value;
}

std::string FormatReal(double v, char mark) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const long double x = v;
  // Drops the sign of negative zero, and keeps zero away from ilogb, which has no exponent for it.
  if (x == 0) return "0";
  const long double magnitude = std::fabs(x);
  const int b = std::ilogb(magnitude);
  // floor(b * 19728 / 65536) + 1, the floor towards minus infinity.
  const long long product = static_cast<long long>(b) * 19728;
  // e estimates the count of digits before the mark, as 19728/65536 is close to log10(2). It can
  // be one off: 1000 has b = 9 and gets 3, which the loop corrects to 4.
  int e = static_cast<int>((product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + 1);
  std::uint64_t n = 0;
  for (;;) {
    volatile long double s = std::nearbyint(ScaleByPowerOfTen(magnitude, 18 - e));
    if (s >= 1e18L) {
      s = s / 10;
      e += 1;
    }
    const long double rounded = std::nearbyint(static_cast<long double>(s));
    // The estimate was too high; scale again from the magnitude, not from s, so that no rounding
    // piles up.
    if (rounded < 1e17L) {
      e -= 1;
      continue;
    }
    n = static_cast<std::uint64_t>(rounded);
    break;
  }
  const std::string digits = std::to_string(n);  // 18 digits
  std::string g = digits.substr(0, 15);
  // The 16th digit alone decides, half going up. A carry through fifteen nines leaves "1" with e
  // one higher.
  if (digits[15] >= '5') {
    std::size_t j = 15;
    while (j > 0 && g[j - 1] == '9') g[--j] = '0';
    if (j == 0) {
      g = "1";
      e += 1;
    } else {
      g[j - 1] = static_cast<char>(g[j - 1] + 1);
    }
  }
  while (g.size() > 1 && g.back() == '0') g.pop_back();

  std::string out = x < 0 ? "-" : "";
  const auto g_size = static_cast<int>(g.size());
  // 1e14 (e = 15) is written out in full, 1e15 becomes "1E15"; 0.0001 (e = -3) stays plain,
  // 0.00001 becomes "1E-5".
  if (e > 15 || e < -3) {
    out += g[0];
    if (g.size() > 1) out += mark + g.substr(1);
    out += 'E';
    out += std::to_string(e - 1);
  } else if (e >= 1) {
    if (g_size <= e) {
      out += g + std::string(static_cast<std::size_t>(e - g_size), '0');
    } else {
      out +=
          g.substr(0, static_cast<std::size_t>(e)) + mark + g.substr(static_cast<std::size_t>(e));
    }
  } else {
    out += std::string("0") + mark + std::string(static_cast<std::size_t>(-e), '0') + g;
  }
  return out;
}

}  // namespace keldo::x87

#endif  // KELDO_HAS_X87_REFERENCE
