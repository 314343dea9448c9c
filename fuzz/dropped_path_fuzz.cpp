// The reading of dropped paths: UTF-8 when valid (as ICU judges it), else GBK;
// the name an item is listed by. And the UTF-8 decoder that it shares with
// fanjian-convert, fed in pieces.

#include "text/code_page.h"
#include "app/dropped_path.h"
#include "text/utf8.h"
#include "fuzz_check.h"

#include <unicode/ustring.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fanjian;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = DecodeDroppedPath(bytes);
  FUZZ_CHECK(wide.size() <= bytes.size());

  // The item's name holds no '/'; the path is what lies before the name (up
  // to a '/'), the name, and nothing but '/' after it. A root (a path of
  // nothing but '/') is listed as "/", and only an empty path has no name.
  const std::string_view name = DroppedItemName(bytes);
  if (bytes.find_first_not_of('/') == std::string_view::npos) {
    FUZZ_CHECK(name == bytes.substr(0, 1));
  } else {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.find('/') == std::string_view::npos);
    FUZZ_CHECK(name.data() >= bytes.data() && name.data() + name.size() <= bytes.data() + bytes.size());
    const std::size_t at = static_cast<std::size_t>(name.data() - bytes.data());
    FUZZ_CHECK(at == 0 || bytes[at - 1] == '/');
    FUZZ_CHECK(bytes.substr(at + name.size()).find_first_not_of('/') == std::string_view::npos);
  }

  std::u16string icu(bytes.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(icu.data(), static_cast<int32_t>(icu.size()), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_SUCCESS(status)) {
    icu.resize(static_cast<std::size_t>(length));
    FUZZ_CHECK(wide == icu);
    // Valid UTF-8 comes back byte for byte.
    FUZZ_CHECK(Utf8Of(wide) == bytes);
  } else {
    FUZZ_CHECK(wide == AnsiCodePage::Gbk().Decode(bytes));
  }

  // In pieces the decoder gives what it gives for the whole input, and fails
  // at the same byte.
  Utf8Decoder whole_decoder;
  std::u16string whole;
  const bool whole_valid = whole_decoder.Feed(bytes, whole) && whole_decoder.Finish();
  FUZZ_CHECK(whole_valid == U_SUCCESS(status));
  Utf8Decoder decoder;
  std::u16string pieces;
  bool valid = true;
  std::uint64_t random = fanjian::fuzz::HashBytes(bytes);
  for (std::size_t pos = 0; pos < bytes.size() && valid;) {
    std::size_t length = std::min<std::size_t>(fanjian::fuzz::NextRandom(random) % 5, bytes.size() - pos);
    valid = decoder.Feed(bytes.substr(pos, length), pieces);
    pos += length;
  }
  valid = valid && decoder.Finish();
  FUZZ_CHECK(valid == whole_valid);
  if (valid) {
    FUZZ_CHECK(pieces == whole);
  } else {
    FUZZ_CHECK(decoder.ErrorOffset() == whole_decoder.ErrorOffset());
  }
  return 0;
}
