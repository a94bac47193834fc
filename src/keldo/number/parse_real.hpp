// ParseReal: a real-number text to an extended real.
#pragma once

#include <string_view>

#include "keldo/number/extended_real.hpp"

namespace keldo {

// Reads the text up to its first NUL. Throws EConvertError
// "'<whole text>' is not a valid floating point value" for rejected syntax
// and for values beyond the extended range. Uses DecimalMark() read at the
// call, or the mark given.
ExtendedReal ParseReal(std::string_view text);
ExtendedReal ParseReal(std::string_view text, char decimal_mark);

}  // namespace keldo
