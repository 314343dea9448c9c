/*
 * Reads a dropped path as UTF-8, falling back to the user's code page if any of it fails.
 */
#include "conversion/dropped_path.h"

#include "conversion/code_page.h"
#include "conversion/utf8.h"

namespace fanjian {

std::u16string DecodeDroppedPath(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  Utf8Decoder decoder;
  if (decoder.Feed(bytes, wide) && decoder.Finish()) return wide;
  return AnsiCodePage::User().Decode(bytes);
}

}  // namespace fanjian
