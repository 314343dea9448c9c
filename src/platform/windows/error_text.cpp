/*
 * Asks Windows for the message of an error code and converts it to trimmed UTF-8, falling back to
 * the bare number.
 */
#include "platform/windows/error_text.h"

#include "platform/system_text.h"
#include "platform/windows/utf16_text.h"

#include <windows.h>

#include <memory>

namespace fanjian::platform {

std::string SystemErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocated the buffer, so LocalFree must release it, on either return.
  std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(buffer, &::LocalFree);
  // A code without a text, say 1234567, gives "Error 1234567".
  if (length == 0) return "Error " + std::to_string(error);
  return TrimSystemText(Utf8FromWide(std::wstring_view(buffer, length)));
}

}  // namespace fanjian::platform
