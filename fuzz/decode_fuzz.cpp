// Big5 and GBK through the table decoder, in pieces that follow from the
// input, against the host's codec on its own: the same UTF-8, or the same
// error at the same byte. The first byte picks the encoding (its low bit)
// and the pieces (the rest of it).
#include "text/double_byte_decoder.h"
#include "text/utf8.h"
#include "fuzz_check.h"
#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fanjian;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto encoding = data[0] & 1 ? platform::LegacyEncoding::kGbk : platform::LegacyEncoding::kBig5;
  std::uint64_t state = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  auto codec = platform::OpenLegacyDecoder(encoding);
  std::u16string wide;
  const bool codec_whole = codec->Feed(bytes, wide) && codec->Finish(wide);

  // One table for each encoding, over all inputs, as over a run's inputs.
  static DoubleByteTables tables;
  DoubleByteDecoder decoder(tables.For(encoding));
  std::string utf8;
  bool whole = true;
  for (std::size_t pos = 0; whole && pos < bytes.size();) {
    const std::size_t piece = 1 + fuzz::NextRandom(state) % 64;
    whole = decoder.Feed(bytes.substr(pos, piece), utf8);
    pos += piece;
  }
  whole = whole && decoder.Finish(utf8);

  FUZZ_CHECK(whole == codec_whole);
  if (whole) FUZZ_CHECK(utf8 == Utf8Of(wide));
  else FUZZ_CHECK(decoder.ErrorOffset() == codec->ErrorOffset());
  return 0;
}
