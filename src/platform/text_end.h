// Where the text of a table file ends.
#pragma once

#include "platform/unicode_facts.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fanjian::platform {

// The length of the text that `bytes` begin with: a zero byte ends it, or,
// in bytes that begin with a UTF-16 byte-order mark, a zero
// code unit (two zero bytes at an even offset after the mark). Looks from
// `from` on (the bytes before it are known to hold no end); npos when the
// bytes hold no end yet.
inline std::size_t FindTextEnd(std::string_view bytes, std::size_t from = 0) {
  const std::optional<ByteOrderMark> bom = ByteOrderMarkOf(bytes);
  if (!bom || !bom->IsUtf16()) return bytes.find('\0', from);
  std::size_t unit = std::max(from & ~std::size_t{1}, bom->length);
  for (; unit + 1 < bytes.size(); unit += 2) {
    if (bytes[unit] == '\0' && bytes[unit + 1] == '\0') return unit;
  }
  return std::string_view::npos;
}

// A file's text from its start: up to its end or where the text ends
// (FindTextEnd), however large the file says it is (`size`). The buffer
// grows as the bytes come, so that a file of zeros costs no memory of its
// size. `read(into, count, offset)` reads at most `count` bytes at `offset`
// and gives how many it read, 0 at the file's end; it throws on an error.
template <class Read>
std::string ReadTextOf(std::size_t size, Read read) {
  constexpr std::size_t kFirstBlock = 1 << 20;
  const std::size_t expected = size + 1;
  std::string bytes(std::min(expected, kFirstBlock), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // Up to the size the file had, in steps that double, then doubling.
      std::size_t next = bytes.size() * 2;
      if (bytes.size() < expected) next = std::min(next, expected);
      bytes.resize(next);
    }
    const std::size_t got = read(bytes.data() + filled, bytes.size() - filled, filled);
    if (got == 0) break;
    const std::size_t end = FindTextEnd(std::string_view(bytes.data(), filled + got), filled);
    filled += got;
    if (end != std::string_view::npos) {
      filled = end;
      break;
    }
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace fanjian::platform
