// The test fixtures' codec on Windows: code page 936 and the system's error
// texts, called directly.
#include "support/temp_dir.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace fanjian::testing {
namespace {

std::wstring Wide(std::string_view utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes: a 3-byte character becomes one unit, a
  // 4-byte one a surrogate pair. The call's return value then cuts the string to length.
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

}  // namespace

std::string Gbk(std::string_view utf8) {
  // The conversion call returns 0 for failure and refuses a zero length, so empty text must leave
  // before it.
  if (utf8.empty()) return {};
  const std::wstring wide = Wide(utf8);
  std::string out(wide.size() * 2, '\0');
  const int length = ::WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
  if (length <= 0) throw std::runtime_error("cannot encode GBK");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// System messages usually end in a full stop and a line break, so the loop trims trailing dots,
// blanks and control characters: "gone.\r\n" becomes "gone". If no message is found, length stays
// 0 and the result is empty.
std::string FileNotFoundText() {
  wchar_t text[512] = {};
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  ERROR_FILE_NOT_FOUND, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] <= L' ' || text[length - 1] == L'.')) --length;
  std::string utf8(length * 3, '\0');
  utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(),
                                                             static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

}  // namespace fanjian::testing
