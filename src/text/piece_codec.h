// The decoding and encoding of pieces of an input and of its output on
// threads of their own (the converter of pieces, piece_stream.h): an input
// is cut after a line feed in its encoding, where no decoder keeps anything
// back, and each piece is decoded, converted and encoded apart.
//
// A line feed's byte 0x0A is never part of a longer character in UTF-8,
// GBK, Big5 (and HKSCS) or GB 18030: their second and fourth bytes are 0x30
// and above. In UTF-16 it is the whole unit 0A 00 (LE) or 00 0A (BE), at an
// even offset. Neither Utf16Decoder nor DoubleByteDecoder keeps anything
// across a whole character, so a piece that begins after one decodes as
// the whole input does there.
#pragma once

#include "text/double_byte_decoder.h"
#include "text/output_place.h"
#include "text/text_encoding.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fanjian {

class EncodingSink;
class FormEncoder;

// Where `bytes`, in an input of `encoding` (UTF-8, UTF-16LE or BE, or a
// legacy one) beginning at an even offset, may be cut: after its last line
// feed, or 0 where it has none.
std::size_t AfterLastLineFeed(std::string_view bytes, const TextEncoding& encoding);

// One thread's decoders. Not shared between threads.
class PieceDecoder {
 public:
  // Appends `bytes`, a piece of an input in `encoding` (UTF-16LE or BE, or a
  // legacy one) that begins and ends with whole characters, to `utf8`.
  // False where it is not valid: the input is then decoded as one to say
  // where.
  bool Decode(const TextEncoding& encoding, std::string_view bytes, std::string& utf8);

 private:
  DoubleByteTables tables_;
};

// One thread's encoders. Not shared between threads.
class PieceEncoder {
 public:
  PieceEncoder();
  PieceEncoder(const PieceEncoder&) = delete;
  PieceEncoder& operator=(const PieceEncoder&) = delete;
  ~PieceEncoder();

  // Appends `utf8` (valid, whole characters) to `out` as `sink` encodes it
  // (not UTF-8), and counts it in `place` where the encoding is a legacy
  // one (only those refuse characters). False at a character that the
  // encoding cannot hold: the sink itself then encodes it, to say where.
  bool Encode(const EncodingSink& sink, std::string_view utf8, std::string& out, OutputPlace& place);

 private:
  std::vector<std::pair<platform::LegacyEncoding, std::unique_ptr<FormEncoder>>> legacy_;
};

}  // namespace fanjian
