#include "gui/forms/win32/text.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

namespace keldo::forms {

namespace {

int Length(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// UTF-8 to UTF-16; nothing when `text` is not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           Length(text.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), Length(text.size()),
                               wide.data(), length) == length;
}

}  // namespace

std::wstring WideDisplayText(std::string_view eight_bit_text) {
  std::wstring wide;
  if (DecodeUtf8(eight_bit_text, wide)) return wide;
  wide.clear();
  for (const char byte : eight_bit_text) {
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  }
  return wide;
}

std::wstring Widen(std::string_view utf8) { return WideDisplayText(utf8); }

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), text.data(), length, nullptr,
                        nullptr);
  return text;
}

}  // namespace keldo::forms
