// The reading of dropped paths: UTF-8 when valid (as ICU judges it), else GBK.

#include "conversion/code_page.h"
#include "conversion/dropped_path.h"
#include "conversion/utf8.h"
#include "fuzz_check.h"

#include <unicode/ustring.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fanjian;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = DecodeDroppedPath(bytes);
  FUZZ_CHECK(wide.size() <= bytes.size());

  std::u16string icu(bytes.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(icu.data(), static_cast<int32_t>(icu.size()), &length, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_SUCCESS(status)) {
    icu.resize(static_cast<std::size_t>(length));
    FUZZ_CHECK(wide == icu);
    // Valid UTF-8 comes back byte for byte.
    Utf8Encoder encoder;
    std::string again;
    encoder.Feed(wide, again);
    encoder.Finish(again);
    FUZZ_CHECK(again == bytes);
  } else {
    FUZZ_CHECK(wide == AnsiCodePage::User().Decode(bytes));
  }
  return 0;
}
