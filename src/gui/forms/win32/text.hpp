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

// The application title of an executable at `executable_path`: its file
// name after the last backslash (or slash), cut at its first period, every
// character but the first in lower case. So C:\TOOL.EXE gives "Tool" and
// my.tool.exe gives "my". The whole path is used however long it is.
std::wstring ApplicationTitle(std::wstring_view executable_path);

}  // namespace keldo::forms
