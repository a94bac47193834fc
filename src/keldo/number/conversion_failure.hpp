// The failure of a number parse: an EConvertError whose message quotes the
// whole text given to the parse, exactly as given (blanks, and anything
// after a NUL, included), then names what it is not, as in
// "'42 ' is not a valid integer value".
#pragma once

#include <string_view>

namespace keldo {

// what_it_is_not: "integer value" or "floating point value".
[[noreturn]] void ThrowConversionFailure(std::string_view text, std::string_view what_it_is_not);

}  // namespace keldo
