#include "keldo/coefficients/extract_words.hpp"

namespace keldo {

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

// The text after the first space, trimmed; empty when there is no space.
std::string_view AfterFirstSpace(std::string_view text) {
  const std::size_t space = text.find(' ');
  return space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
}

}  // namespace

std::string ExtractWords(std::string_view text, std::string_view separator, int n,
                         int count) {
  std::string result;
  text = Trim(text);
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
