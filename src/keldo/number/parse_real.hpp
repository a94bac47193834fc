// ParseReal: a real-number text to an extended real.
//
// The syntax is ScanRealSyntax's (real_syntax.hpp) with "E" and "e" as the
// exponent letters; in short, after leading spaces: an optional "+" or "-"; decimal digits;
// optionally the decimal mark and more digits (at least one digit or the
// mark: "." alone is 0, "5." is 5, ".5" is 0.5); optionally "E" or "e", an
// optional sign and exponent digits (none is allowed: "1E" is 1), read until
// the digit that brings the exponent to 500 or more, so "1E4999" reads 4999
// and "1E5000" leaves its last "0" over and fails; then trailing spaces and
// the end. No "D" exponent, no grouping, no "INF", "NAN" or hexadecimal.
//
// The value: the digits, integer and fraction together, accumulated as
// A := A * 10 + digit with each step rounded to the extended real (exact up
// to 19 significant digits), then ScaleByPowerOfTen(A, exponent - number of
// fraction digits), negated after a "-" ("-0" gives -0). Example: "98.2E-7"
// is 982 / 10^8 rounded once: the extended real nearest to 9.82E-6.
//
// Reads the text up to its first NUL. Throws EConvertError
// "'<whole text>' is not a valid floating point value" (the text as given,
// beyond any NUL too) for rejected syntax and for values beyond the extended
// range ("1E4933"); values below its smallest denormal become 0 ("1E-4999").
// Uses DecimalMark() read at the call, or the mark given. Touches no
// floating-point state: all arithmetic is the software ExtendedReal.
#pragma once

#include <string_view>

#include "keldo/number/extended_real.hpp"

namespace keldo {

ExtendedReal ParseReal(std::string_view text);
ExtendedReal ParseReal(std::string_view text, char decimal_mark);

}  // namespace keldo
