// Integer text forms: FormatInteger and ParseInteger.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldo {

// "-" for a negative value, then the decimal digits of the magnitude without
// leading zeros; 0 gives "0", -2147483648 gives "-2147483648". Never fails.
std::string FormatInteger(std::int32_t value);

// Decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or
// "0X" (32 bits read as two's complement, no sign), after leading spaces.
// Throws EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t ParseInteger(std::string_view text);

}  // namespace keldo
