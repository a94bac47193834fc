#include "keldo/failure_text.hpp"

namespace keldo {

std::string FailureDisplayText(std::string_view message) {
  std::string text(message);
  // Compare as an unsigned byte: bytes from 0x80 up count as above 0x2E.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2EU) text += '.';
  return text;
}

}  // namespace keldo
