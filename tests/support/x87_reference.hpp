// An independent model of the real text forms on the x87 unit itself, for
// the differential tests and the fuzz targets.
//
// The core carries out its 80-bit extended arithmetic in software. Where
// the compiler's long double is that very format (x86), every long double
// operation rounds once to a 64-bit significand, ties to even: exactly the
// arithmetic the text rules are written for. This model follows the rules
// step by step in long double, so a caller can compare the core with it
// bit for bit.
//
// Its powers of ten do not come from the core's power tables: each is read
// once, at first use, from the text "1eN" by the C library's strtold, which
// rounds correctly to the nearest long double. An error in a core table
// entry, or in the way the core builds one, therefore shows as a
// difference instead of being shared by both sides.
//
// The model reads no floating-point flags: an overflow shows as an
// infinite result, so it needs no special compiler options.
//
// KELDO_HAS_X87_REFERENCE is 1 where long double is the 80-bit format and
// the model exists, else 0 (and nothing below is declared).
#pragma once

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define KELDO_HAS_X87_REFERENCE 1
#else
#define KELDO_HAS_X87_REFERENCE 0
#endif

#if KELDO_HAS_X87_REFERENCE

#include <optional>
#include <string>
#include <string_view>

#include "keldo/number/extended_real.hpp"

namespace keldo::x87 {

// Whether long double arithmetic really keeps 64 bits at run time: not so
// under an emulator that computes it in doubles (valgrind) or with the x87
// precision control lowered. Where it does not, the model is not the x87.
bool Keeps64Bits();

// The same value as a core ExtendedReal, field by field, and back.
ExtendedReal FromLongDouble(long double value);
long double ToLongDouble(const ExtendedReal& value);

// x times 10^n, rounded in steps: 10^(n mod 32), then 10^(32k), then
// 10^(512j), each step one rounded multiplication (n > 0) or division
// (n < 0); x itself for n = 0; zero for n of -5120 or less.
long double ScaleByPowerOfTen(long double x, int n);

// ParseReal of `text` with the decimal mark `mark`: the value, or nullopt
// where the parse fails. Parsing stops at the first NUL.
std::optional<long double> ParseReal(std::string_view text, char mark);

// FormatReal of `value` with the decimal mark `mark`.
std::string FormatReal(double value, char mark);

// From this magnitude on, FormatReal's 15 digits round a double up beyond
// the largest double ("1.79769313486232E308"), so the text no longer reads
// back as a double.
inline constexpr double kFormatsBeyondLargestDouble = 1.797693134862315e308;

}  // namespace keldo::x87

#endif  // KELDO_HAS_X87_REFERENCE
