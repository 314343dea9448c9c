// The table decoder against the host's codec on its own, on random text of
// ASCII runs, Big5 or GBK pairs, and bytes and pairs that are no character,
// cut into random pieces: the same UTF-8, and the same error at the same
// byte. One table serves all the texts of an encoding, as it serves all the
// inputs of a run.
#include "text/double_byte_decoder.h"

#include "text/utf8.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace fanjian {
namespace {

using platform::LegacyEncoding;

struct Decoded {
  std::string utf8;
  std::optional<std::size_t> error;  // where the first bad byte is
  bool operator==(const Decoded&) const = default;
};

Decoded ByTheCodec(LegacyEncoding encoding, const std::string& bytes) {
  auto codec = platform::OpenLegacyDecoder(encoding);
  std::u16string wide;
  Decoded decoded;
  if (!codec->Feed(bytes, wide) || !codec->Finish(wide)) decoded.error = codec->ErrorOffset();
  if (!decoded.error) decoded.utf8 = Utf8Of(wide);
  return decoded;
}

Decoded ByTheTable(DoubleByteTable& table, const std::string& bytes, std::mt19937& random) {
  DoubleByteDecoder decoder(table);
  Decoded decoded;
  std::string utf8;
  std::size_t pos = 0;
  bool whole = true;
  while (whole && pos < bytes.size()) {
    const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 12)(random);
    whole = decoder.Feed(std::string_view(bytes).substr(pos, piece), utf8);
    pos += piece;
  }
  if (!whole || !decoder.Finish(utf8)) decoded.error = decoder.ErrorOffset();
  if (!decoded.error) decoded.utf8 = utf8;
  return decoded;
}

// A text of `parts` parts, each an ASCII run, a pair with a lead byte from
// the common range, or (one time in `bad_one_in`) any byte or pair at all.
std::string RandomText(std::mt19937& random, int parts, int bad_one_in) {
  auto byte = [&](int low, int high) { return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random)); };
  std::string text;
  for (int i = 0; i < parts; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, bad_one_in)(random);
    if (kind == 0) {
      text += byte(0x80, 0xFF);
      if (random() % 2) text += byte(0x00, 0xFF);
    } else if (kind % 3 == 0) {
      text.append(std::uniform_int_distribution<std::size_t>(1, 20)(random), byte(0x20, 0x7E));
    } else {
      text += byte(0xA4, 0xC6);
      text += random() % 2 ? byte(0x40, 0x7E) : byte(0xA1, 0xFE);
    }
  }
  return text;
}

TEST(DoubleByteDecoder, GivesTheCodecsOwnTextAndErrors) {
  for (const LegacyEncoding encoding : {LegacyEncoding::kBig5, LegacyEncoding::kGbk}) {
    DoubleByteTable table(encoding);
    std::mt19937 random(20261225);
    int failed = 0;
    for (int round = 0; round < 3000 && failed < 5; ++round) {
      // Mostly texts that decode; some with a bad byte among many good ones.
      const std::string text = RandomText(random, 1 + round % 40, round % 2 ? 1000 : 30);
      const Decoded expected = ByTheCodec(encoding, text);
      const Decoded actual = ByTheTable(table, text, random);
      if (actual != expected) {
        ++failed;
        ADD_FAILURE() << (encoding == LegacyEncoding::kBig5 ? "BIG5" : "GBK") << " round " << round << ": error "
                      << (actual.error ? std::to_string(*actual.error) : "none") << ", expected "
                      << (expected.error ? std::to_string(*expected.error) : "none");
      }
    }
  }
}

// Each byte alone, and each pair after the lead bytes at the ends of the
// encodings' ranges and of their gaps, as the codec gives it.
TEST(DoubleByteDecoder, EveryByteAndPairAsTheCodecGivesIt) {
  for (const LegacyEncoding encoding : {LegacyEncoding::kBig5, LegacyEncoding::kGbk}) {
    DoubleByteTable table(encoding);
    std::mt19937 random(1);
    int failed = 0;
    for (int first = 0; first < 256 && failed < 5; ++first) {
      const bool lead_of_note = first == 0x80 || first == 0x81 || first == 0xA0 || first == 0xA1 || first == 0xA3 ||
                                first == 0xC6 || first == 0xC7 || first == 0xF9 || first == 0xFE || first == 0xFF;
      for (int second = -1; second < (lead_of_note ? 256 : 0) && failed < 5; ++second) {
        std::string bytes(1, static_cast<char>(first));
        if (second >= 0) bytes += static_cast<char>(second);
        if (ByTheTable(table, bytes, random) != ByTheCodec(encoding, bytes)) {
          ++failed;
          ADD_FAILURE() << "bytes " << first << " " << second;
        }
      }
    }
  }
}

}  // namespace
}  // namespace fanjian
