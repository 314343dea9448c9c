// Big5, GBK, GB 18030 and Big5-HKSCS through the table decoder, and UTF-16
// through its own, in pieces that follow from the input: against the host's
// codec on its own, the same UTF-8 or the same error at the same byte;
// UTF-16 against its units decoded one by one. The first byte picks the
// encoding (modulo 6: Big5, GBK, GB 18030, UTF-16LE, UTF-16BE, Big5-HKSCS)
// and the pieces (the rest of it).
#include "text/double_byte_decoder.h"
#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "fuzz_check.h"
#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fanjian;

namespace {

// UTF-16 a unit at a time: the characters, or where the first surrogate
// out of place or a cut unit is.
bool PlainUtf16(std::string_view bytes, bool little, std::string& utf8, std::size_t& error) {
  std::u16string units;
  for (std::size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
    const auto first = static_cast<unsigned char>(bytes[pos]), second = static_cast<unsigned char>(bytes[pos + 1]);
    units.push_back(static_cast<char16_t>(little ? second << 8 | first : first << 8 | second));
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (IsLowSurrogate(units[i]) || (IsHighSurrogate(units[i]) && (i + 1 == units.size() || !IsLowSurrogate(units[i + 1])))) {
      error = 2 * i;
      return false;
    }
    if (IsHighSurrogate(units[i])) ++i;
  }
  if (bytes.size() % 2 != 0) {
    error = bytes.size() - 1;
    return false;
  }
  utf8 = Utf8Of(units);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint64_t state = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto pieces = [&](auto&& feed) {
    bool whole = true;
    for (std::size_t pos = 0; whole && pos < bytes.size();) {
      const std::size_t piece = 1 + fuzz::NextRandom(state) % 64;
      whole = feed(bytes.substr(pos, piece));
      pos += piece;
    }
    return whole;
  };

  const int which = data[0] % 6;
  if (which == 3 || which == 4) {
    const bool little = which == 3;
    std::string expected;
    std::size_t expected_error = 0;
    const bool expected_whole = PlainUtf16(bytes, little, expected, expected_error);
    Utf16Decoder decoder(little);
    std::string utf8;
    const bool whole = pieces([&](std::string_view piece) { return decoder.Feed(piece, utf8); }) && decoder.Finish();
    FUZZ_CHECK(whole == expected_whole);
    if (whole) FUZZ_CHECK(utf8 == expected);
    else FUZZ_CHECK(decoder.ErrorOffset() == expected_error);
    return 0;
  }

  const auto encoding = which == 0   ? platform::LegacyEncoding::kBig5
                        : which == 1 ? platform::LegacyEncoding::kGbk
                        : which == 2 ? platform::LegacyEncoding::kGb18030
                                     : platform::LegacyEncoding::kBig5Hkscs;
  auto codec = platform::OpenLegacyDecoder(encoding);
  std::u16string wide;
  const bool codec_whole = codec->Feed(bytes, wide) && codec->Finish(wide);

  // One table for each encoding, over all inputs, as over a run's inputs.
  static DoubleByteTables tables;
  DoubleByteDecoder decoder(tables.For(encoding));
  std::string utf8;
  const bool whole = pieces([&](std::string_view piece) { return decoder.Feed(piece, utf8); }) && decoder.Finish(utf8);

  FUZZ_CHECK(whole == codec_whole);
  if (whole) FUZZ_CHECK(utf8 == Utf8Of(wide));
  else FUZZ_CHECK(decoder.ErrorOffset() == codec->ErrorOffset());
  return 0;
}
