#include "app/dropped_path.h"

#include "text/code_page.h"
#include "text/utf8.h"

#include <type_traits>

namespace fanjian {
namespace {

// Whether the code unit is one of the ASCII separators `set`. No UTF-8
// sequence holds an ASCII byte, nor does a GBK one hold '/' (Windows gives
// its dropped paths as UTF-16).
template <class Char>
bool IsOneOf(Char unit, std::string_view set) {
  const auto value = static_cast<std::make_unsigned_t<Char>>(unit);
  return value < 0x80 && set.find(static_cast<char>(value)) != std::string_view::npos;
}

template <class Char>
std::basic_string_view<Char> ItemName(std::basic_string_view<Char> path, DropSeparators separators) {
  std::size_t end = path.size();
  while (end > 0 && IsOneOf(path[end - 1], separators.folder)) --end;
  if (end == 0) return path.substr(0, 1);  // the root "/" (or "\"), or nothing
  std::size_t start = end;
  while (start > 0 && !IsOneOf(path[start - 1], separators.folder) && !IsOneOf(path[start - 1], separators.drive)) {
    --start;
  }
  // A drive ("C:", "C:\"): listed with the separator that followed it.
  if (start == end) return path.substr(0, end < path.size() ? end + 1 : end);
  return path.substr(start, end - start);
}

}  // namespace

std::string_view DroppedItemName(std::string_view path, DropSeparators separators) {
  return ItemName(path, separators);
}

std::u16string_view DroppedItemName(std::u16string_view path, DropSeparators separators) {
  return ItemName(path, separators);
}

std::u16string DecodeDroppedPath(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  Utf8Decoder decoder;
  // Finish rejects a sequence cut off at the end; GBK then starts over from the bytes, dropping
  // any partial text.
  if (decoder.Feed(bytes, wide) && decoder.Finish()) return wide;
  return AnsiCodePage::Gbk().Decode(bytes);
}

std::u16string DropListing::Caption() const {
  const std::string digits = std::to_string(count_);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace fanjian
