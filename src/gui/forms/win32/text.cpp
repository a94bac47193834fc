/*
 * Widens 8-bit text, falling back to one character per byte.
 */
#include "gui/forms/win32/text.hpp"

#include <optional>
#include <utility>

namespace keldo::forms {

std::wstring WideDisplayText(std::string_view eight_bit_text) {
  if (std::optional<std::wstring> wide = Widen(eight_bit_text)) return std::move(*wide);
  std::wstring wide;
  for (const char byte : eight_bit_text) {
    // Without unsigned char, a signed 0xE9 would become 0xFFE9.
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  }
  return wide;
}

}  // namespace keldo::forms
