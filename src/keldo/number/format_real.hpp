// FormatReal: a double to its text of at most 15 significant digits.
//
// The double is widened to the extended real x (exactly) and scaled by
// ScaleByPowerOfTen to an 18-digit integer D with |x| about 0.D * 10^E.
// The first 15 digits of D are rounded half up on the 16th digit of D, not
// on the exact value, and trailing zeros dropped, giving G. Example:
// 7555.152946770565 (exactly 7555.1529467705649949...) scales to within
// 1/32 below 755515294677056499.5, which the 64-bit significand rounds onto
// the half; the tie goes to the even ...500, so the text is
// "7555.15294677057".
//
// Layout: "-" for a negative x; for 1 <= E <= 15 the first E digits of G
// (padded with "0"s), then the mark and the rest if any ("12345.678",
// "100"); for -3 <= E <= 0 "0", the mark, -E zeros, G ("0.000123"); else
// the first digit, the mark and the rest if any, "E", and E - 1 without "+"
// or padding ("1E15", "-1.25E-10", "4.94065645841247E-324"). Zero of either
// sign gives "0", an infinity "INF" or "-INF", a NaN "NAN".
//
// Never fails. Uses DecimalMark() read at the call, or the mark given.
#pragma once

#include <string>

namespace keldo {

std::string FormatReal(double value);
std::string FormatReal(double value, char decimal_mark);

}  // namespace keldo
