// The window's text is UTF-16 (Windows' own); the engine's messages are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace fanjian::win32 {

std::u16string Utf16(std::string_view utf8);

inline const wchar_t* WideChars(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace fanjian::win32
