// DecimalMark: the one decimal-point character of the real text forms.
//
// It is "." unless a caller sets another. The program never takes it from
// the locale: both file formats fix the point.
#pragma once

namespace keldo {

char DecimalMark() noexcept;
void SetDecimalMark(char mark) noexcept;

}  // namespace keldo
