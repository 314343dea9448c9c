// Where the text of a table file ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace fanjian::platform {

// The length of the text that `bytes` begin with: a zero byte ends it, or,
// in bytes that begin with a UTF-16 byte-order mark (FF FE or FE FF), a zero
// code unit (two zero bytes at an even offset after the mark). Looks from
// `from` on (the bytes before it are known to hold no end); npos when the
// bytes hold no end yet.
inline std::size_t FindTextEnd(std::string_view bytes, std::size_t from = 0) {
  const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                           (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (!utf16) {
    // A lone FF or FE may yet be the start of a mark; no zero is there.
    if (bytes.size() == 1 && (bytes[0] == '\xFF' || bytes[0] == '\xFE')) return std::string_view::npos;
    return bytes.find('\0', from);
  }
  std::size_t unit = from < 2 ? 2 : from & ~std::size_t{1};
  for (; unit + 1 < bytes.size(); unit += 2) {
    if (bytes[unit] == '\0' && bytes[unit + 1] == '\0') return unit;
  }
  return std::string_view::npos;
}

}  // namespace fanjian::platform
