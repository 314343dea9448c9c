/*
 * Reads dropped paths for display, working on the raw bytes for names and decoding separately.
 */
#include "app/dropped_path.h"

#include "engine/code_page.h"
#include "engine/file_names.h"
#include "engine/utf8.h"

namespace fanjian {

std::string_view DroppedItemName(std::string_view path) {
  // For "/tmp/a//" the last other byte is at 5, so "/tmp/a" is split and gives "a".
  const std::size_t end = path.find_last_not_of(kHostSeparators.bytes);
  if (end == std::string_view::npos) return {};  // the root, or nothing
  return ExtractFileName(path.substr(0, end + 1));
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
