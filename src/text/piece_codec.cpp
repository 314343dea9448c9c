/*
 * Finds where an input can be cut, turns a piece into UTF-8, and turns UTF-8 into the sink's
 * encoding. Each Decode makes and finishes its own decoder, so a character cut off at a piece's
 * end is not carried into the next; the double-byte tables and the FormEncoders last between
 * calls.
 */
#include "text/piece_codec.h"

#include "text/encoded_stream.h"
#include "text/form_encoder.h"

#include <cstring>

namespace fanjian {

using Kind = TextEncoding::Kind;

std::size_t AfterLastLineFeed(std::string_view bytes, const TextEncoding& encoding) {
  // Without a line feed, rfind gives npos, and adding 1 wraps it to 0.
  if (encoding.kind != Kind::kUtf16Le && encoding.kind != Kind::kUtf16Be) return bytes.rfind('\n') + 1;
  // The line feed's byte at an even offset (LE) or an odd one (BE), with
  // the zero byte of its unit.
  const bool little = encoding.kind == Kind::kUtf16Le;
  // Rounding down keeps `end` on a unit boundary: for LE bytes 41 00 0A 00 42, it starts at 4 and
  // returns 4.
  for (std::size_t end = bytes.size() & ~std::size_t{1}; end >= 2; end -= 2) {
    const char first = bytes[end - 2], second = bytes[end - 1];
    if (little ? first == '\n' && second == 0 : first == 0 && second == '\n') return end;
  }
  return 0;
}

bool PieceDecoder::Decode(const TextEncoding& encoding, std::string_view bytes, std::string& utf8) {
  if (encoding.kind == Kind::kUtf16Le || encoding.kind == Kind::kUtf16Be) {
    Utf16Decoder decoder(encoding.kind == Kind::kUtf16Le);
    return decoder.Feed(bytes, utf8) && decoder.Finish();
  }
  DoubleByteDecoder decoder(tables_.For(encoding.legacy));
  return decoder.Feed(bytes, utf8) && decoder.Finish(utf8);
}

// Defined here, where FormEncoder is complete, as unique_ptr needs to delete it.
PieceEncoder::PieceEncoder() = default;
PieceEncoder::~PieceEncoder() = default;

bool PieceEncoder::Encode(const EncodingSink& sink, std::string_view utf8, std::string& out, OutputPlace& place) {
  const TextEncoding& encoding = sink.Encoding();
  if (encoding.kind != Kind::kLegacy) {
    AppendUtf8AsUtf16(utf8, sink.LittleEndian(), out);
    return true;
  }
  FormEncoder* encoder = nullptr;
  for (auto& [which, made] : legacy_) {
    if (which == encoding.legacy) encoder = made.get();
  }
  if (!encoder) {
    legacy_.emplace_back(encoding.legacy, std::make_unique<FormEncoder>(encoding.legacy));
    encoder = legacy_.back().second.get();
  }
  // On refusal `out` already holds the characters before the refused one, while `place` has not
  // moved.
  if (encoder->Feed(utf8, out) != FormEncoder::kAllEncoded) return false;
  place.Count(utf8);
  return true;
}

}  // namespace fanjian
