// FormatReal: a double to its shortest-form text of at most 15 digits.
#pragma once

#include <string>

namespace keldo {

// Never fails. Uses DecimalMark() read at the call, or the mark given.
std::string FormatReal(double value);
std::string FormatReal(double value, char decimal_mark);

}  // namespace keldo
