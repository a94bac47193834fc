// ApplicationTitle: the title the application derives from its executable,
// once, at start-up; the caption of every message box of the program and
// the text of its taskbar button.
//
// 1. Take the full path of the executable, at most its first 255 characters
//    (UTF-16 code units).
// 2. Keep what follows its last directory separator (the backslash, or the
//    slash, on Windows; the slash elsewhere).
// 3. Cut that name at its first period, the period included.
// 4. Turn every character but the first to lower case; the first keeps its
//    case.
// So TOOL.EXE gives Tool and my.tool.exe gives my. An executable whose path
// is longer than 255 characters takes its title from the piece of the path
// that ends at the 255th character.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace keldo::forms {

// The characters of the path that step 1 keeps.
inline constexpr std::size_t kTitlePathLength = 255;

// The directory separators of step 2.
#if defined(_WIN32)
inline constexpr std::u16string_view kPathSeparators = u"\\/";
#else
inline constexpr std::u16string_view kPathSeparators = u"/";
#endif

// The toolkit's lower case of a text (step 4).
using LowerCase = std::function<std::u16string(std::u16string_view)>;

std::u16string ApplicationTitle(std::u16string_view executable_path, const LowerCase& lower,
                                std::u16string_view separators = kPathSeparators);

}  // namespace keldo::forms
