// DisplayText: the core's 8-bit texts (status texts, failure messages) as
// text the toolkit shows.
//
// A text that is valid UTF-8 is read as UTF-8; any other is read byte for
// byte as Latin-1, so that no byte of it (a rejected number may quote any
// byte of a coefficient file) is lost or replaced.
#pragma once

#include <QString>
#include <string_view>

namespace keldo::forms {

QString DisplayText(std::string_view eight_bit_text);

}  // namespace keldo::forms
