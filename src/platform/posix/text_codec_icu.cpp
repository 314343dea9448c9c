// The legacy encodings through ICU's converters, with the stop callbacks:
// no fallback mappings, no substitutes.
#include "platform/text_codec.h"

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

// Lets the smart pointer end a converter with ucnv_close, also when OpenStrict throws after
// opening it.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenStrict(LegacyEncoding encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(ConverterName(encoding), &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot open ICU's converter ") + ConverterName(encoding));
  // Without this, characters that have only a one-way, approximate mapping could be converted
  // instead of reported.
  ucnv_setFallback(converter.get(), false);
  // ICU's default callbacks put a substitute in place of bad input and go on. The stop callbacks
  // make the conversion return a failure status, on which Decode and Feed rely. ICU calls do
  // nothing when the status already holds a failure, so one check after both is enough.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot set up ICU's converter");
  return converter;
}

// The converter keeps the bytes of a cut character between calls, while `consumed_` counts all
// bytes taken since the start or the last Reset, so that an error's offset refers to the whole
// input and not to one piece.
class IcuDecoder : public LegacyDecoder {
 public:
  explicit IcuDecoder(LegacyEncoding encoding) : converter_(OpenStrict(encoding)) {}

  bool Feed(std::string_view bytes, std::u16string& out) override { return Decode(bytes, false, out); }
  // No new bytes, but flush set: a character still waiting for its other bytes now becomes an
  // error.
  bool Finish(std::u16string& out) override { return Decode({}, true, out); }
  void Reset() override {
    ucnv_resetToUnicode(converter_.get());
    consumed_ = 0;
  }

 private:
  bool Decode(std::string_view bytes, bool flush, std::u16string& out) {
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    for (;;) {
      const std::size_t had = out.size();
      // The 16 extra units give room even when `bytes` is empty, as in Finish: 100 bytes get 116
      // units.
      out.resize(had + bytes.size() + 16);
      UChar* target = reinterpret_cast<UChar*>(out.data() + had);
      UChar* const target_end = reinterpret_cast<UChar*>(out.data() + out.size());
      UErrorCode status = U_ZERO_ERROR;
      const char* const before = source;
      ucnv_toUnicode(converter_.get(), &target, target_end, &source, source_end, nullptr, flush, &status);
      out.resize(static_cast<std::size_t>(reinterpret_cast<char16_t*>(target) - out.data()));
      consumed_ += static_cast<std::size_t>(source - before);
      // `out` is already cut to what was written and `source` has moved on, so the next pass adds
      // room and resumes there.
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        char invalid[32];
        int8_t length = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter_.get(), invalid, &length, &ignored);
        // The bad bytes are already counted, so their number is taken off again. They may have
        // begun in an earlier piece: with 5 bytes fed, the last a lead byte, and a next byte that
        // makes both invalid, the offset is 6 - 2 = 4.
        error_offset_ = consumed_ - static_cast<std::size_t>(length);
        return false;
      }
      return true;
    }
  }

  Converter converter_;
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
      // Four bytes is the longest GB 18030 character, so 10 units get 56 bytes; the overflow
      // branch covers the rest.
      out.resize(had + 4 * text.size() + 16);
      char* target = out.data() + had;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_fromUnicode(converter_.get(), &target, out.data() + out.size(), &source, source_end, nullptr, true, &status);
      out.resize(static_cast<std::size_t>(target - out.data()));
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        UChar invalid[4];
        int8_t length = 4;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter_.get(), invalid, &length, &ignored);
        // Must follow ucnv_getInvalidUChars, since the reset clears the characters it reports. It
        // also lets the next Feed start afresh after an error.
        ucnv_resetFromUnicode(converter_.get());
        // `source` stands past the refused character: for two letters and then a surrogate pair, 4
        // - 2 gives index 2.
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
