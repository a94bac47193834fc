// Text between the core's 8-bit texts and the Win32 API's UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "keldo/io/utf16.hpp"

namespace keldo::forms {

// The core's 8-bit texts (status texts, failure messages) and the
// design's UTF-8 texts as text the window shows: UTF-8 is read as UTF-8
// (keldo::Widen); any other text is read byte for byte as Latin-1, so that
// no byte of it is lost or replaced.
std::wstring WideDisplayText(std::string_view eight_bit_text);

// The window's UTF-16 texts back to UTF-8.
using keldo::Narrow;

}  // namespace keldo::forms
