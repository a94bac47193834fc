// QuickNumberCheck: a fast, conservative answer to "would this text pass
// its check?" for the element fields, whose converted values are discarded.
//
// SurelyPasses(text, max_power) is true only when ParseReal(text, '.')
// certainly accepts the text and its magnitude is certainly below
// 10^max_power, so that rounding it to the target precision cannot
// overflow (max_power 38 for single, 308 for double). It accepts a strict
// subset of ParseReal's syntax: spaces, an optional sign, digits with at
// least one digit and at most one point, an optional exponent of "E" or "e",
// an optional sign and one to three digits, spaces. Anything else answers
// false, and the caller then runs the full check, which gives the exact
// failure where there is one.
#pragma once

#include <string_view>

namespace keldo {

bool SurelyPasses(std::string_view text, int max_power) noexcept;

}  // namespace keldo
