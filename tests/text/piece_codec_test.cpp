// Pieces of an input cut after its line feeds and decoded apart, and pieces
// of an output encoded apart: the text and the bytes of the whole at once,
// wherever the reads that the pieces are cut from end, and at a character
// that the output cannot hold, the line and column of the whole output.
#include "text/piece_codec.h"

#include "text/encoded_stream.h"
#include "text/text_encoding.h"
#include "support/byte_pipes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::HostHas;
using testing::Named;

class Collect : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override {}
  std::string out;
};

// Random lines of what `encoding` holds. For UTF-16, ੁ (U+0A41) and 一
// (U+4E00) side by side give a line feed's byte beside a zero byte across
// two units, in either byte order: 41 0A 00 4E, and 4E 00 0A 41.
std::string RandomText(std::mt19937& random, const char* encoding, std::size_t size) {
  static const char* const kAll[] = {"ੁ一", "一ੁ", "😀", "ö", "\n", "\r\n", "\r", "乾隆", "們", "a", "中"};
  static const char* const kBig5[] = {"乾隆", "們", "a", "\n", "\r\n", "\r", "中", "x "};
  const bool legacy = !Named(encoding).IsUnicode() && std::string_view(encoding) != "GB18030";
  std::string text;
  while (text.size() < size) text += legacy ? kBig5[random() % std::size(kBig5)] : kAll[random() % std::size(kAll)];
  return text + "\n";
}

std::string Encoded(const char* encoding, std::string_view text) {
  Collect bytes;
  EncodingSink sink(bytes, Named(encoding));
  sink.BeginInput(false);
  sink.Write(text);
  return bytes.out;
}

TEST(PieceCodec, PiecesCutAfterLineFeedsDecodeAsTheWhole) {
  std::mt19937 random(41);
  PieceDecoder decoder;
  for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE", "GBK", "BIG5", "BIG5-HKSCS", "GB18030"}) {
    if (!HostHas(Named(encoding))) continue;
    for (int round = 0; round < 40; ++round) {
      const std::string text = RandomText(random, encoding, 1 + random() % 600);
      const std::string bytes = Encoded(encoding, text);
      SCOPED_TRACE(::testing::Message() << encoding << ", round " << round);
      // As the reader cuts them: reads of random sizes (even ones, and odd
      // ones) pile up until a cut is found.
      std::string decoded;
      std::size_t at = 0;
      std::size_t read = at;
      while (at < bytes.size()) {
        read = std::min(bytes.size(), read + 1 + random() % 40);
        const std::string_view piled(bytes.data() + at, read - at);
        const std::size_t cut = AfterLastLineFeed(piled, Named(encoding));
        if (cut == 0) continue;
        const std::string_view piece = piled.substr(0, cut);
        std::string text_of_piece;
        if (std::string_view(encoding) == "UTF-8") text_of_piece = piece;
        else ASSERT_TRUE(decoder.Decode(Named(encoding), piece, text_of_piece)) << "cut at " << at + cut;
        ASSERT_TRUE(text_of_piece.ends_with('\n')) << "cut at " << at + cut;
        decoded += text_of_piece;
        at += cut;
      }
      EXPECT_EQ(decoded, text);
    }
  }
}

TEST(PieceCodec, AnInvalidPieceIsRefused) {
  PieceDecoder decoder;
  const struct {
    const char* encoding;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE", std::string("a\0\0\xDC\n\0", 6)},  // a lone low surrogate
      {"UTF-16BE", std::string("\xD8\x3D\0\n", 4)},    // a high one before a line feed
      {"UTF-16LE", std::string("a\0\n", 3)},           // half a unit
      {"GBK", "a\xFF\n"},
      {"BIG5", "\xA4\n"},  // a lead byte before a line feed
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_FALSE(decoder.Decode(Named(c.encoding), c.bytes, text)) << c.encoding;
  }
}

TEST(PieceCodec, PiecesEncodedApartGiveTheWholeBytesAndPlace) {
  std::mt19937 random(43);
  PieceEncoder encoder;
  for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-16", "GBK", "BIG5", "GB18030"}) {
    if (!HostHas(Named(encoding))) continue;
    // GB 18030 holds every character.
    const bool refuses = !Named(encoding).IsUnicode() && std::string_view(encoding) != "GB18030";
    for (int round = 0; round < 30; ++round) {
      // Lines of CR, LF and CR LF; where the encoding refuses some, a last
      // line with one after a few others.
      const std::string text = RandomText(random, encoding, 1 + random() % 600);
      const std::string last = refuses ? "ab中😀\n" : "ab中\n";
      SCOPED_TRACE(::testing::Message() << encoding << ", round " << round);

      Collect whole_bytes;
      EncodingSink whole(whole_bytes, Named(encoding));
      std::string whole_error;
      try {
        whole.BeginInput(true);
        whole.Write(text);
        whole.Write(last);
      } catch (const EncodingError& error) {
        whole_error = error.what();
      }

      Collect piece_bytes;
      EncodingSink pieces(piece_bytes, Named(encoding));
      std::string pieces_error;
      pieces.BeginInput(true);
      for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', std::min(text.size() - 1, at + random() % 50)) + 1;
        std::string encoded;
        OutputPlace place;
        ASSERT_TRUE(encoder.Encode(pieces, std::string_view(text).substr(at, end - at), encoded, place));
        pieces.WriteEncoded(encoded, place);
        at = end;
      }
      std::string encoded;
      OutputPlace place;
      EXPECT_EQ(encoder.Encode(pieces, last, encoded, place), !refuses);
      try {
        pieces.Write(last);  // the sink itself says where
      } catch (const EncodingError& error) {
        pieces_error = error.what();
      }
      EXPECT_EQ(pieces_error, whole_error);
      EXPECT_EQ(refuses, !whole_error.empty());
      EXPECT_TRUE(piece_bytes.out == whole_bytes.out);
    }
  }
}

}  // namespace
}  // namespace fanjian
