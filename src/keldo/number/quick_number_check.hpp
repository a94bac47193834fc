// QuickNumberCheck: a fast, conservative answer to "would this text pass
// its check?" for the element fields, whose converted values are discarded.
//
// It reads the text once with ScanRealSyntax (real_syntax.hpp), the same
// grammar ParseReal reads, and judges the syntax without computing a value.
// SurelyPasses(text, max_power) is true only when ParseReal(text, '.')
// certainly accepts the text and its magnitude is certainly below
// 10^max_power, so that rounding it to the target precision cannot
// overflow (max_power 38 for single, 308 for double). It vouches only for
// a strict subset of the grammar: at least one digit (not the mark alone),
// at most 19 significant digits (which the digit accumulation holds
// exactly), and, where there is an exponent letter, one to three exponent
// digits. Anything else answers false, and the caller then runs the full
// check, which gives the exact failure where there is one.
#pragma once

#include <cstddef>
#include <string_view>

#include "keldo/number/real_syntax.hpp"

namespace keldo {

// The judgement on a scanned text, for a caller that scanned it itself.
bool SurelyPasses(const RealSyntax& syntax, int max_power) noexcept;

bool SurelyPasses(std::string_view text, int max_power) noexcept;

// The check of one element coefficient field in its single pass, which
// also finds the field's "D": a field that passes holds no "D" but, maybe,
// its exponent letter, which the caller then turns into "E". The answer is
// SurelyPasses of the field with that letter turned into "E". When true,
// `letter` is the offset of the exponent letter ("E", "e" or "D"), or npos
// when there is none; when false, npos.
bool SurelyPassesWithD(std::string_view field, int max_power, std::size_t& letter) noexcept;

}  // namespace keldo
