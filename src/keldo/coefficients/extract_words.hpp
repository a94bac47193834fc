// ExtractWords: the word splitter of header records.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

// Returns `count` words of `text` from word `n` on (counted from 1), each
// followed by `separator`. Only the space separates words, and a run of
// spaces counts as one; bytes 0 to 32 are trimmed from the ends of the text
// and of every word but separate nothing, so a tab between two words joins
// them. Past the last word every word taken is empty.
std::string ExtractWords(std::string_view text, std::string_view separator, int n, int count);

}  // namespace keldo
