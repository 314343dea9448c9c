// The output's encoder (EncodingSink) in every legacy encoding and in
// UTF-16, given UTF-8 in pieces that follow from the input, against the
// host's codec through the exact encoder, given the same text whole as
// UTF-16: the same bytes, or a refusal of the same character. The input's
// bytes are read as UTF-8 with each bad byte left out; the first byte picks
// the encoding (its low three bits) and the pieces (the rest of it).
#include "text/encoded_stream.h"
#include "text/exact_encoder.h"
#include "text/text_encoding.h"
#include "text/utf8.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fanjian;

namespace {

class Collect : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Flush() override {}
  std::string bytes_;
};

// The valid UTF-8 of `bytes`, each byte that begins no character left out.
std::string ValidPart(std::string_view bytes) {
  std::string valid;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, bytes.size() - pos);
    if (sequence.kind == Utf8Sequence::kWhole) {
      valid.append(bytes.substr(pos, static_cast<std::size_t>(sequence.length)));
      pos += static_cast<std::size_t>(sequence.length);
    } else {
      ++pos;
    }
  }
  return valid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* const names[] = {"GBK", "BIG5", "BIG5-HKSCS", "GB18030", "UTF-16LE", "UTF-16BE", "UTF-16", "GBK"};
  const TextEncoding encoding = *EncodingNamed(names[data[0] & 7]);
  std::uint64_t state = data[0];
  const std::string text = ValidPart(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  std::u16string wide;
  Utf8Decoder utf8;
  FUZZ_CHECK(utf8.Feed(text, wide) && utf8.Finish());

  // What the host gives: the bytes up to the first character it refuses.
  std::string expected;
  bool refused = false;
  if (encoding.kind == TextEncoding::Kind::kLegacy) {
    static ExactEncoder* exact[4] = {};
    ExactEncoder*& host = exact[static_cast<int>(encoding.legacy)];
    if (!host) host = new ExactEncoder(encoding.legacy);
    refused = host->Feed(wide, expected) != ExactEncoder::kAllEncoded;
  } else {
    if (encoding.kind == TextEncoding::Kind::kUtf16) AppendUtf16(u"\uFEFF", true, expected);
    AppendUtf16(wide, encoding.kind != TextEncoding::Kind::kUtf16Be, expected);
  }

  Collect output;
  EncodingSink sink(output, encoding);
  sink.BeginInput(false);
  bool stopped = false;
  try {
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t piece = 1 + fuzz::NextRandom(state) % 64;
      sink.Write(std::string_view(text).substr(pos, piece));
      pos += piece;
    }
  } catch (const EncodingError&) {
    stopped = true;
  }
  FUZZ_CHECK(stopped == refused);
  if (!refused) FUZZ_CHECK(output.bytes_ == expected);
  // What was written before the refusal is the host's bytes before it.
  else FUZZ_CHECK(expected.starts_with(output.bytes_));
  return 0;
}
