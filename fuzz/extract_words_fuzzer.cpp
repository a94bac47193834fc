// Fuzz target: ExtractWords.
//
// Input: byte 0 chooses n (-4 to 59), byte 1 the count (-2 to 5), byte 2
// the separator's length (0 to 3), taken from the bytes after it; the rest
// is the text. Properties: the result equals a literal reading of the word
// rules (trim, skip n-1 words, take count words); a single word taken with
// an empty separator holds no space and no byte 0-32 at either end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_property.hpp"
#include "keldo/coefficients/extract_words.hpp"

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
    text.remove_prefix(1);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
    text.remove_suffix(1);
  }
  return text;
}

std::string ReferenceExtractWords(std::string_view text, std::string_view separator, int n,
                                  int count) {
  std::string result;
  text = Trimmed(text);
  for (int skip = 1; skip < n; ++skip) {
    const std::size_t space = text.find(' ');
    text = space == std::string_view::npos ? std::string_view() : Trimmed(text.substr(space));
  }
  for (int take = 0; take < count; ++take) {
    const std::size_t space = text.find(' ');
    result += Trimmed(text.substr(0, space));
    result += separator;
    text = space == std::string_view::npos ? std::string_view() : Trimmed(text.substr(space));
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int n = data[0] % 64 - 4;
  const int count = data[1] % 8 - 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t separator_size = std::min<std::size_t>(data[2] % 4, rest.size());
  const std::string_view separator = rest.substr(0, separator_size);
  const std::string_view text = rest.substr(separator_size);

  const std::string result = keldo::ExtractWords(text, separator, n, count);
  keldo::fuzz::Check(
      result == ReferenceExtractWords(text, separator, n, count),
      "ExtractWords follows the word rules",
      "n=" + std::to_string(n) + " count=" + std::to_string(count) + " text=" + std::string(text));

  const std::string word = keldo::ExtractWords(text, "", n, 1);
  keldo::fuzz::Check(word.find(' ') == std::string::npos &&
                         (word.empty() || (static_cast<unsigned char>(word.front()) > 32 &&
                                           static_cast<unsigned char>(word.back()) > 32)),
                     "one word holds no space and is trimmed", word);
  return 0;
}
