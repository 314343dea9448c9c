// The legacy encodings through ICU's converters, strict: no fallback
// mappings, no substitutes, and nothing skipped.
#include "platform/text_codec.h"
#include "platform/posix/icu_library.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <stdexcept>
#include <vector>

namespace fanjian::platform {
namespace {

// ICU's tables that match Windows' code pages, so that both builds read and
// write the same bytes.
const char* ConverterName(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::kGb18030: return "gb18030";
    case LegacyEncoding::kGbk: return "windows-936-2000";
    case LegacyEncoding::kBig5: return "windows-950-2000";
    case LegacyEncoding::kBig5Hkscs: return "ibm-1375_P100-2008";
  }
  return "";
}

// Stops at every character that has no form. ICU's own stop callback lets
// the default-ignorable ones (soft hyphen, zero-width space, variation
// selectors...) pass as if written, and writes nothing for them.
void StopAtEveryCharacter(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                          UConverterCallbackReason, UErrorCode*) {}

struct ConverterCloser {
  void operator()(UConverter* converter) const { FANJIAN_ICU(ucnv_close)(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenStrict(LegacyEncoding encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(FANJIAN_ICU(ucnv_open)(ConverterName(encoding), &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot open ICU's converter ") + ConverterName(encoding));
  FANJIAN_ICU(ucnv_setFallback)(converter.get(), false);
  FANJIAN_ICU(ucnv_setToUCallBack)(converter.get(), FANJIAN_ICU(UCNV_TO_U_CALLBACK_STOP), nullptr, nullptr, nullptr, &status);
  FANJIAN_ICU(ucnv_setFromUCallBack)(converter.get(), StopAtEveryCharacter, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot set up ICU's converter");
  return converter;
}

class IcuDecoder : public LegacyDecoder {
 public:
  explicit IcuDecoder(LegacyEncoding encoding)
      : converter_(OpenStrict(encoding)),
        ff_is_none_(encoding == LegacyEncoding::kGbk || encoding == LegacyEncoding::kBig5) {}

  bool Feed(std::string_view bytes, std::u16string& out) override {
    // ICU's windows-936-2000 and windows-950-2000 come from Windows'
    // best-fit tables, which read a byte 0xFF as U+F8F5 and U+F8F8. It is
    // no character of GBK or Big5: not in the code pages' own tables, not
    // in Windows' strict decoding (MB_ERR_INVALID_CHARS), nor in WHATWG's
    // or iconv's. It can never be a second byte, so the first one in the
    // input is the error, unless one comes before it.
    const std::size_t ff = ff_is_none_ ? bytes.find('\xFF') : std::string_view::npos;
    if (ff == std::string_view::npos) return Decode(bytes, false, out);
    const std::size_t offset = consumed_ + ff;
    if (!Decode(bytes.substr(0, ff + 1), false, out)) return false;
    out.pop_back();  // the best-fit character ICU read it as
    error_offset_ = offset;
    return false;
  }
  bool Finish(std::u16string& out) override { return Decode({}, true, out); }
  void Reset() override {
    FANJIAN_ICU(ucnv_resetToUnicode)(converter_.get());
    consumed_ = 0;
  }

 private:
  bool Decode(std::string_view bytes, bool flush, std::u16string& out) {
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    for (;;) {
      const std::size_t had = out.size();
      out.resize(had + bytes.size() + 16);
      UChar* target = reinterpret_cast<UChar*>(out.data() + had);
      UChar* const target_end = reinterpret_cast<UChar*>(out.data() + out.size());
      UErrorCode status = U_ZERO_ERROR;
      const char* const before = source;
      FANJIAN_ICU(ucnv_toUnicode)(converter_.get(), &target, target_end, &source, source_end, nullptr, flush, &status);
      out.resize(static_cast<std::size_t>(reinterpret_cast<char16_t*>(target) - out.data()));
      consumed_ += static_cast<std::size_t>(source - before);
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        error_offset_ = consumed_ - HeldBack();
        return false;
      }
      return true;
    }
  }

  // After an error, the bytes that ICU took but that come after the error:
  // the bad sequence itself, and those it is to read again after it. A bad
  // sequence stops before its first byte that may begin a character; where
  // that byte came in an earlier piece, ICU keeps it to read again (GB
  // 18030's 81 30 81 at the end of one piece and 62 in the next: the error
  // is 81, and 30 81 are read again).
  std::size_t HeldBack() const {
    char invalid[32];
    int8_t length = sizeof invalid;
    UErrorCode status = U_ZERO_ERROR;
    FANJIAN_ICU(ucnv_getInvalidChars)(converter_.get(), invalid, &length, &status);
    UErrorCode pending_status = U_ZERO_ERROR;
    const int32_t pending = FANJIAN_ICU(ucnv_toUCountPending)(converter_.get(), &pending_status);
    const int32_t again = U_SUCCESS(pending_status) && pending > 0 ? pending : 0;
    return static_cast<std::size_t>(length) + static_cast<std::size_t>(again);
  }

  Converter converter_;
  const bool ff_is_none_;
  std::size_t consumed_ = 0;
};

class IcuEncoder : public LegacyEncoder {
 public:
  explicit IcuEncoder(LegacyEncoding encoding) : converter_(OpenStrict(encoding)) {}

  std::size_t Feed(std::u16string_view text, std::string& out) override {
    const UChar* source = reinterpret_cast<const UChar*>(text.data());
    const UChar* const source_end = source + text.size();
    for (;;) {
      const std::size_t had = out.size();
      out.resize(had + 4 * text.size() + 16);
      char* target = out.data() + had;
      UErrorCode status = U_ZERO_ERROR;
      FANJIAN_ICU(ucnv_fromUnicode)(converter_.get(), &target, out.data() + out.size(), &source, source_end, nullptr, true, &status);
      out.resize(static_cast<std::size_t>(target - out.data()));
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        UChar invalid[4];
        int8_t length = 4;
        UErrorCode ignored = U_ZERO_ERROR;
        FANJIAN_ICU(ucnv_getInvalidUChars)(converter_.get(), invalid, &length, &ignored);
        FANJIAN_ICU(ucnv_resetFromUnicode)(converter_.get());
        return static_cast<std::size_t>(source - reinterpret_cast<const UChar*>(text.data())) -
               static_cast<std::size_t>(length);
      }
      return kAllEncoded;
    }
  }

 private:
  Converter converter_;
};

}  // namespace

// The converter is opened in the constructor, so a missing one throws here, not at the first Feed.
std::unique_ptr<LegacyDecoder> OpenLegacyDecoder(LegacyEncoding encoding) {
  return std::make_unique<IcuDecoder>(encoding);
}

std::unique_ptr<LegacyEncoder> OpenLegacyEncoder(LegacyEncoding encoding) {
  return std::make_unique<IcuEncoder>(encoding);
}

}  // namespace fanjian::platform
