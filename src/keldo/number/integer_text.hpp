// Integer text forms: FormatInteger and ParseInteger.
//
// Both work on 8-bit text without the locale: only the space (code 32)
// is a blank, only "0" to "9" (and for hexadecimal "A" to "F", "a" to "f")
// are digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldo {

// "-" for a negative value, then the decimal digits of the magnitude without
// leading zeros; 0 gives "0", -2147483648 gives "-2147483648". No "+", no
// width, no grouping. Never fails.
std::string FormatInteger(std::int32_t value);

// Reads the text up to its first NUL, after leading spaces:
// - "$", "x" or "X", or "0x" or "0X", then hexadecimal digits: at most
//   FFFFFFFF, the 32 bits read as two's complement ("$FFFFFFFF" gives -1,
//   "$80000000" gives -2147483648); no sign ("-$10" fails);
// - otherwise an optional "-" or "+", then decimal digits whose signed value
//   lies in [-2147483648, 2147483647].
// At least one digit; leading zeros are allowed ("$000000001" gives 1); the
// digits run to the end ("42 " fails). Throws EConvertError
// "'<text>' is not a valid integer value" quoting the whole text as given,
// "" included.
std::int32_t ParseInteger(std::string_view text);

}  // namespace keldo
