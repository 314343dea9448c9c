/*
 * Converts UTF-8 to UTF-16 unit by unit, since wchar_t has 16 bits on Windows.
 */
#include "win32/text.h"

#include "platform/windows/wide_text.h"

namespace fanjian::win32 {

std::u16string Utf16(std::string_view utf8) {
  const std::wstring wide = platform::WideFromUtf8(utf8);
  return std::u16string(wide.begin(), wide.end());
}

}  // namespace fanjian::win32
