#include "keldo/coefficients/extract_words.hpp"

namespace keldo {

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimFront(text);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

// The text after the first space, from its first byte above 32 on; empty
// when there is no space. The end of the text is left as it is: every
// word is trimmed when it is taken, so trimming the end here would only
// walk over a header record's trailing blanks once per word.
std::string_view AfterFirstSpace(std::string_view text) {
  const std::size_t space = text.find(' ');
  return space == std::string_view::npos ? std::string_view() : TrimFront(text.substr(space));
}

}  // namespace

std::string ExtractWords(std::string_view text, std::string_view separator, int n, int count) {
  std::string result;
  text = TrimFront(text);
  for (int skipped = 1; skipped < n && !text.empty(); ++skipped) {
    text = AfterFirstSpace(text);
  }
  for (int taken = 0; taken < count; ++taken) {
    result += Trim(text.substr(0, text.find(' ')));
    result += separator;
    text = AfterFirstSpace(text);
  }
  return result;
}

}  // namespace keldo
