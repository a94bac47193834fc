// Text between the core's 8-bit texts and the Win32 API's UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace keldo::forms {

// The core's 8-bit texts (status texts, failure messages) as text the
// window shows: valid UTF-8 is read as UTF-8; any other text is read byte
// for byte as Latin-1, so that no byte of it is lost or replaced.
std::wstring WideDisplayText(std::string_view eight_bit_text);

// UTF-8 to UTF-16 and back; the design's texts are UTF-8.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace keldo::forms
