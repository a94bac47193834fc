// DecimalMark: the one decimal-point character of the real text forms.
//
// It is "." unless a caller sets another. The program never takes it from
// the locale: both file formats fix the point. ParseReal and FormatReal
// (their one-argument forms) read it at each call; any thread may read or
// set it at any time, a run that wants one mark throughout sets it before
// it starts. A NUL mark is accepted: ParseReal then never meets it (it reads
// only up to the first NUL), FormatReal writes it as it is.
#pragma once

namespace keldo {

char DecimalMark() noexcept;
void SetDecimalMark(char mark) noexcept;

}  // namespace keldo
