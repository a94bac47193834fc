// UTF-8 and UTF-16: the one conversion between the programs' UTF-8 texts
// and paths and the Win32 API's UTF-16, used by the Windows file-system
// layer, the companion's and the sample generator's command line, and the
// Win32 window. Portable C++ with no system call, so that its table of
// cases runs on every platform.
//
// Windows names are sequences of 16-bit units that need not be valid
// UTF-16: a surrogate may stand alone. So that every name read from the
// system comes back to the same name, both directions use the generalised
// UTF-8 that WTF-8 describes:
// - Narrow encodes a surrogate pair as the one 4-byte sequence of its code
//   point, and a surrogate that stands alone as its own 3-byte sequence
//   (ED A0 80 to ED BF BF); it never fails and never replaces a unit.
// - Widen accepts exactly what Narrow gives: UTF-8 (no overlong forms, no
//   code point above U+10FFFF, no cut sequence), with 3-byte surrogates
//   only where they do not form a pair (a pair has its 4-byte form only,
//   so that one UTF-16 text has one UTF-8 form). Anything else is not
//   UTF-8: nullopt, and the caller decides (the file layer fails with
//   Windows' code 1113, the window shows the bytes as Latin-1).
// A std::wstring here holds UTF-16 units, one a wchar_t, as on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldo {

// The UTF-16 of `utf8`; nullopt when it is not (generalised) UTF-8.
std::optional<std::wstring> Widen(std::string_view utf8);

// The (generalised) UTF-8 of `utf16`, unit for unit.
std::string Narrow(std::wstring_view utf16);

}  // namespace keldo
