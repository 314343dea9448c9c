// The program's own codecs against the host's, which stay the oracle: every
// code point written by the form encoder and by the exact encoder (the
// host's codec with its read-back rule) gives the same bytes or the same
// refusal at the same place; every byte sequence the table decoder reads
// (each byte, each pair, each GB 18030 four-byte sequence, and random texts
// in random pieces) gives the host codec's characters, or its error at its
// byte. UTF-16 both ways against the plain per-unit forms.
#include "text/double_byte_decoder.h"
#include "text/exact_encoder.h"
#include "text/form_encoder.h"
#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using platform::LegacyEncoding;

constexpr LegacyEncoding kEncodings[] = {LegacyEncoding::kGbk, LegacyEncoding::kBig5, LegacyEncoding::kBig5Hkscs,
                                         LegacyEncoding::kGb18030};
constexpr LegacyEncoding kDecodedByTable[] = {LegacyEncoding::kGbk, LegacyEncoding::kBig5, LegacyEncoding::kBig5Hkscs,
                                              LegacyEncoding::kGb18030};

const char* NameOf(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::kGbk: return "GBK";
    case LegacyEncoding::kBig5: return "BIG5";
    case LegacyEncoding::kBig5Hkscs: return "BIG5-HKSCS";
    case LegacyEncoding::kGb18030: return "GB18030";
  }
  return "";
}

std::string CodeText(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char byte[4];
  for (unsigned char c : bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    text += byte;
  }
  return text;
}

// Where the host lacks the codec (Windows has no Big5-HKSCS, Wine no
// GB 18030).
bool HostHas(LegacyEncoding encoding) {
  try {
    platform::OpenLegacyDecoder(encoding);
    platform::OpenLegacyEncoder(encoding);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

std::u16string Utf16Of(char32_t code_point) {
  if (code_point < kFirstSupplementary) return std::u16string(1, static_cast<char16_t>(code_point));
  return {HighSurrogateOf(code_point), LowSurrogateOf(code_point)};
}

std::string Utf8OfCodePoint(char32_t code_point) {
  char bytes[4];
  return std::string(bytes, WriteUtf8(code_point, bytes));
}

struct Written {
  std::string bytes;
  std::optional<std::size_t> refused;  // the character's index among those given
  bool operator==(const Written&) const = default;
};

// The characters through the exact encoder, as UTF-16, and through the form
// encoder, as UTF-8: the refusal as the index of the character.
Written ByTheExactEncoder(ExactEncoder& encoder, const std::vector<char32_t>& characters) {
  std::u16string text;
  std::vector<std::size_t> starts;
  for (char32_t c : characters) {
    starts.push_back(text.size());
    text += Utf16Of(c);
  }
  Written written;
  const std::size_t stop = encoder.Feed(text, written.bytes);
  if (stop != ExactEncoder::kAllEncoded) {
    written.refused = static_cast<std::size_t>(std::find(starts.begin(), starts.end(), stop) - starts.begin());
  }
  return written;
}

Written ByTheFormEncoder(FormEncoder& encoder, const std::vector<char32_t>& characters) {
  std::string text;
  std::vector<std::size_t> starts;
  for (char32_t c : characters) {
    starts.push_back(text.size());
    text += Utf8OfCodePoint(c);
  }
  Written written;
  const std::size_t stop = encoder.Feed(text, written.bytes);
  if (stop != FormEncoder::kAllEncoded) {
    written.refused = static_cast<std::size_t>(std::find(starts.begin(), starts.end(), stop) - starts.begin());
  }
  return written;
}

// Every code point between two ASCII letters, alone and then in runs of 61
// after one another, the refused ones left out of the next run.
TEST(CodecOracle, EveryCodePointIsWrittenAsTheHostWritesIt) {
  for (const LegacyEncoding encoding : kEncodings) {
    if (!HostHas(encoding)) continue;
    SCOPED_TRACE(NameOf(encoding));
    ExactEncoder exact(encoding);
    FormEncoder forms(encoding);
    int failed = 0;
    std::size_t written = 0;
    std::vector<char32_t> run;
    auto compare = [&](const std::vector<char32_t>& characters) {
      const Written expected = ByTheExactEncoder(exact, characters);
      const Written actual = ByTheFormEncoder(forms, characters);
      if (actual != expected && ++failed <= 5) {
        ADD_FAILURE() << "from " << CodeText(characters[1]) << ": bytes " << Hex(actual.bytes) << "refused at "
                      << (actual.refused ? std::to_string(*actual.refused) : "none") << "; the host: bytes "
                      << Hex(expected.bytes) << "refused at "
                      << (expected.refused ? std::to_string(*expected.refused) : "none");
      }
      return expected;
    };
    for (char32_t code = 0; code <= kLastCodePoint; ++code) {
      if (IsSurrogate(code)) continue;
      if (!compare({U'a', code, U'b'}).refused) {
        ++written;
        run.push_back(code);
      }
      if (run.size() == 61 || (code == kLastCodePoint && !run.empty())) {
        run.insert(run.begin(), U'a');
        compare(run);
        run.clear();
      }
    }
    // Known characters, so that refusing everything fails.
    EXPECT_GT(written, encoding == LegacyEncoding::kGb18030 ? 1'000'000u : 13'000u);
  }
}

struct Decoded {
  std::string utf8;
  std::optional<std::size_t> error;  // where the first bad byte is
  bool operator==(const Decoded&) const = default;
};

Decoded ByTheCodec(platform::LegacyDecoder& codec, std::string_view bytes) {
  codec.Reset();
  std::u16string wide;
  Decoded decoded;
  if (!codec.Feed(bytes, wide) || !codec.Finish(wide)) decoded.error = codec.ErrorOffset();
  if (!decoded.error) decoded.utf8 = Utf8Of(wide);
  return decoded;
}

// In pieces of 1 to `longest` bytes, or whole with `random` null.
Decoded ByTheTable(DoubleByteTable& table, std::string_view bytes, std::mt19937* random, std::size_t longest = 12) {
  DoubleByteDecoder decoder(table);
  Decoded decoded;
  std::string utf8;
  std::size_t pos = 0;
  bool whole = true;
  while (whole && pos < bytes.size()) {
    const std::size_t piece =
        random ? std::uniform_int_distribution<std::size_t>(1, longest)(*random) : bytes.size();
    whole = decoder.Feed(bytes.substr(pos, piece), utf8);
    pos += piece;
  }
  if (!whole || !decoder.Finish(utf8)) decoded.error = decoder.ErrorOffset();
  if (!decoded.error) decoded.utf8 = utf8;
  return decoded;
}

// The bytes of every code point that the host writes, read back; then each
// byte and each pair alone and between ASCII letters; then, in GB 18030,
// every four-byte sequence, those of a first two bytes one after another
// (the text read on after each error, from the sequence after it).
TEST(CodecOracle, EverySequenceIsReadAsTheHostReadsIt) {
  for (const LegacyEncoding encoding : kDecodedByTable) {
    if (!HostHas(encoding)) continue;
    SCOPED_TRACE(NameOf(encoding));
    DoubleByteTable table(encoding);
    auto codec = platform::OpenLegacyDecoder(encoding);
    auto encoder = platform::OpenLegacyEncoder(encoding);
    int failed = 0;
    auto compare = [&](std::string_view bytes) {
      const Decoded expected = ByTheCodec(*codec, bytes);
      const Decoded actual = ByTheTable(table, bytes, nullptr);
      if (actual != expected && ++failed <= 5) {
        ADD_FAILURE() << "bytes " << Hex(bytes.substr(0, 16)) << ": error "
                      << (actual.error ? std::to_string(*actual.error) : "none") << ", the host's "
                      << (expected.error ? std::to_string(*expected.error) : "none");
      }
      return expected;
    };

    std::string bytes;
    std::size_t read = 0;
    for (char32_t code = 0; code <= kLastCodePoint; ++code) {
      if (IsSurrogate(code)) continue;
      bytes.clear();
      if (encoder->Feed(Utf16Of(code), bytes) != platform::LegacyEncoder::kAllEncoded) continue;
      read += !compare("a" + bytes + "b").error;
    }
    EXPECT_GT(read, 13'000u);

    for (int first = 0; first < 256; ++first) {
      const std::string single(1, static_cast<char>(first));
      compare(single);
      for (int second = 0; second < 256; ++second) {
        const std::string pair = single + static_cast<char>(second);
        compare(pair);
        compare("a" + pair + "b");
      }
    }

    if (encoding != LegacyEncoding::kGb18030) continue;
    std::size_t fours = 0;
    for (int first = 0x81; first <= 0xFE; ++first) {
      for (int second = '0'; second <= '9'; ++second) {
        std::string row;
        for (int third = 0x81; third <= 0xFE; ++third) {
          for (int fourth = '0'; fourth <= '9'; ++fourth) {
            row += {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                    static_cast<char>(fourth)};
          }
        }
        for (std::size_t start = 0; start < row.size();) {
          const Decoded expected = compare(std::string_view(row).substr(start));
          if (!expected.error) {
            fours += (row.size() - start) / 4;
            break;
          }
          fours += *expected.error / 4;
          start += (*expected.error / 4 + 1) * 4;
        }
      }
    }
    // The BMP's four-byte characters and all of the planes above it.
    EXPECT_GT(fours, 1'000'000u);
  }
}

// A text of `parts` parts: an ASCII run, a character of the encoding's
// usual two-byte range, a GB 18030 four-byte sequence, or (one time in
// `bad_one_in`) any byte or bytes at all.
std::string RandomText(std::mt19937& random, LegacyEncoding encoding, int parts, int bad_one_in) {
  auto byte = [&](int low, int high) { return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random)); };
  std::string text;
  for (int i = 0; i < parts; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, bad_one_in)(random);
    if (kind == 0) {
      const int length = std::uniform_int_distribution<int>(1, 4)(random);
      for (int j = 0; j < length; ++j) text += j == 0 ? byte(0x80, 0xFF) : byte(0x00, 0xFF);
    } else if (kind % 4 == 0) {
      text.append(std::uniform_int_distribution<std::size_t>(1, 20)(random), byte(0x20, 0x7E));
    } else if (kind % 4 == 1 && encoding == LegacyEncoding::kGb18030) {
      const bool plane = random() % 2;
      text += {plane ? byte(0x90, 0xE3) : byte(0x81, 0x84), byte('0', '9'), byte(0x81, 0xFE), byte('0', '9')};
    } else {
      text += byte(0xA4, 0xC6);
      text += random() % 2 ? byte(0x40, 0x7E) : byte(0xA1, 0xFE);
    }
  }
  return text;
}

TEST(CodecOracle, RandomBytesInRandomPiecesAreReadAsTheHostReadsThem) {
  for (const LegacyEncoding encoding : kDecodedByTable) {
    if (!HostHas(encoding)) continue;
    SCOPED_TRACE(NameOf(encoding));
    DoubleByteTable table(encoding);
    auto codec = platform::OpenLegacyDecoder(encoding);
    std::mt19937 random(20261231);
    int failed = 0;
    for (int round = 0; round < 20000 && failed < 5; ++round) {
      // Mostly texts that decode; some with a bad byte among many good ones.
      const std::string text = RandomText(random, encoding, 1 + round % 40, round % 2 ? 1000 : 20);
      const Decoded expected = ByTheCodec(*codec, text);
      const Decoded actual = ByTheTable(table, text, &random, 1 + round % 9);
      if (actual != expected) {
        ++failed;
        ADD_FAILURE() << "round " << round << ", bytes " << Hex(text.substr(0, 24)) << ": error "
                      << (actual.error ? std::to_string(*actual.error) : "none") << ", the host's "
                      << (expected.error ? std::to_string(*expected.error) : "none");
      }
    }
  }
}

// UTF-16: every code point written from UTF-8 as the plain units give it,
// and read back in pieces cut at every byte; lone surrogates and cut units
// are errors at their byte.
TEST(CodecOracle, EveryCodePointInUtf16BothWays) {
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
    std::string utf8;
    std::u16string units;
    for (char32_t code = 0; code <= kLastCodePoint; ++code) {
      if (IsSurrogate(code)) continue;
      utf8 += Utf8OfCodePoint(code);
      units += Utf16Of(code);
    }
    std::string expected;
    for (char16_t unit : units) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      expected += little ? std::string{low, high} : std::string{high, low};
    }
    std::string written;
    AppendUtf8AsUtf16(utf8, little, written);
    EXPECT_TRUE(written == expected);

    std::mt19937 random(7);
    Utf16Decoder decoder(little);
    std::string back;
    bool whole = true;
    for (std::size_t pos = 0; whole && pos < expected.size();) {
      const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 9)(random);
      whole = decoder.Feed(std::string_view(expected).substr(pos, piece), back);
      pos += piece;
    }
    EXPECT_TRUE(whole && decoder.Finish());
    EXPECT_TRUE(back == utf8);

    // A surrogate out of place, after 0 to 5 characters of each width.
    auto bytes_of = [&](std::u16string_view text) {
      std::string bytes;
      AppendUtf16(text, little, bytes);
      return bytes;
    };
    const std::u16string lone_high(1, kFirstHighSurrogate), lone_low(1, kFirstLowSurrogate);
    for (const std::u16string before : {u"", u"a", u"ab\u00E9", u"\u4E2D\u6587", u"x\U0001F600y"}) {
      for (const auto& [text, error] : std::vector<std::pair<std::u16string, std::size_t>>{
               {before + lone_low, before.size()},
               {before + lone_high + u"z", before.size()},
               {before + lone_high, before.size()},
           }) {
        Utf16Decoder bad(little);
        std::string ignored;
        const bool read = bad.Feed(bytes_of(text), ignored) && bad.Finish();
        EXPECT_FALSE(read);
        EXPECT_EQ(bad.ErrorOffset(), 2 * error);
      }
      Utf16Decoder odd(little);
      std::string ignored;
      EXPECT_FALSE(odd.Feed(bytes_of(before) + "a", ignored) && odd.Finish());
      EXPECT_EQ(odd.ErrorOffset(), 2 * before.size());
    }
  }
}

}  // namespace
}  // namespace fanjian
