// The output's legacy encodings on either build: every character, the
// default-ignorable and the private-use ones first, is written in a form
// that the same encoding reads back as that character (the converter's own
// -f), or refused. Known characters each way, so that refusing everything
// fails.
#include "text/exact_encoder.h"

#include "text/encoded_stream.h"
#include "text/text_encoding.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using namespace std::string_literals;

// Where the host lacks the codec (Windows has no Big5-HKSCS, Wine no
// GB 18030).
std::optional<ExactEncoder> OpenOnHost(const TextEncoding& encoding) {
  try {
    return std::optional<ExactEncoder>(std::in_place, encoding.legacy);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

class Source : public ByteSource {
 public:
  explicit Source(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t got = std::min(buffer.size(), bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, got, buffer.data());
    pos_ += got;
    return got;
  }
  bool Ready() override { return true; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The bytes read with -f `encoding`, as UTF-16.
std::u16string ReadBack(const TextEncoding& encoding, std::string_view bytes) {
  Source input(bytes);
  DecodingSource source(input, encoding);
  std::string utf8;
  std::vector<char> buffer(1 << 16);
  while (const std::size_t got = source.Read(buffer)) utf8.append(buffer.data(), got);
  std::u16string wide;
  Utf8Decoder decoder;
  EXPECT_TRUE(decoder.Feed(utf8, wide) && decoder.Finish());
  return wide;
}

std::string CodeText(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

char32_t CodeAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
    return 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return unit;
}

struct Range {
  const char* what;
  char32_t first, last;
};

// Default_Ignorable_Code_Point, from Unicode's DerivedCoreProperties.txt:
// 4,174 code points, which ICU's stop callback let pass unwritten.
constexpr Range kRanges[] = {
    {"default-ignorable", 0x00AD, 0x00AD},
    {"default-ignorable", 0x034F, 0x034F},
    {"default-ignorable", 0x061C, 0x061C},
    {"default-ignorable", 0x115F, 0x1160},
    {"default-ignorable", 0x17B4, 0x17B5},
    {"default-ignorable", 0x180B, 0x180F},
    {"default-ignorable", 0x200B, 0x200F},
    {"default-ignorable", 0x202A, 0x202E},
    {"default-ignorable", 0x2060, 0x206F},
    {"default-ignorable", 0x3164, 0x3164},
    {"default-ignorable", 0xFE00, 0xFE0F},
    {"default-ignorable", 0xFEFF, 0xFEFF},
    {"default-ignorable", 0xFFA0, 0xFFA0},
    {"default-ignorable", 0xFFF0, 0xFFF8},
    {"default-ignorable", 0x1BCA0, 0x1BCA3},
    {"default-ignorable", 0x1D173, 0x1D17A},
    {"default-ignorable", 0xE0000, 0xE0FFF},
    {"private use", 0xE000, 0xF8FF},
    {"private use", 0xF0000, 0x10FFFF},
    {"all of Unicode", 0x0000, 0x10FFFF},
};

TEST(ExactEncoder, EachCharacterReadsBackOrIsRefused) {
  for (const char* name : {"GBK", "BIG5", "BIG5-HKSCS", "GB18030"}) {
    const TextEncoding encoding = *EncodingNamed(name);
    std::optional<ExactEncoder> encoder = OpenOnHost(encoding);
    if (!encoder) continue;
    for (const Range& range : kRanges) {
      SCOPED_TRACE(std::string(name) + ", " + range.what + " from " + CodeText(range.first));
      std::u16string text;
      for (char32_t code = range.first; code <= range.last; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        if (code < 0x10000) {
          text.push_back(static_cast<char16_t>(code));
        } else {
          text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
          text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
      }
      // In pieces, each refused character left out and the rest written
      // on after it; then all that was written, read back at once.
      std::string bytes;
      std::u16string written;
      std::size_t refused = 0;
      for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = std::min(text.size(), pos + 64);
        if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] < 0xDC00) ++end;
        const std::u16string_view piece = std::u16string_view(text).substr(pos, end - pos);
        const std::size_t stop = encoder->Feed(piece, bytes);
        if (stop == ExactEncoder::kAllEncoded) {
          written += piece;
          pos = end;
          continue;
        }
        ASSERT_LT(stop, piece.size());
        written += piece.substr(0, stop);
        const bool pair = piece[stop] >= 0xD800 && piece[stop] < 0xDC00;
        pos += stop + (pair ? 2 : 1);
        ++refused;
      }
      const std::u16string back = ReadBack(encoding, bytes);
      if (back != written) {
        const auto [left, right] = std::mismatch(written.begin(), written.end(), back.begin(), back.end());
        const std::size_t at = static_cast<std::size_t>(left - written.begin());
        const std::size_t back_at = static_cast<std::size_t>(right - back.begin());
        ADD_FAILURE() << "written " << (at < written.size() ? CodeText(CodeAt(written, at)) : "nothing more")
                      << ", read back " << (back_at < back.size() ? CodeText(CodeAt(back, back_at)) : "nothing");
      }
      // GB 18030 holds every character.
      if (encoding.legacy == platform::LegacyEncoding::kGb18030) {
        EXPECT_EQ(refused, 0u);
      }
    }
  }
}

TEST(ExactEncoder, KnownCharactersEachWay) {
  const struct {
    const char* encoding;
    char32_t code;
    std::optional<std::string> bytes;  // nothing: refused
  } cases[] = {
      // Nothing for them in the legacy encodings but in GB 18030.
      {"GBK", 0x00AD, std::nullopt},
      {"BIG5", 0x200B, std::nullopt},
      {"BIG5-HKSCS", 0xFEFF, std::nullopt},
      {"BIG5", 0xFE0F, std::nullopt},
      {"GBK", 0xE0041, std::nullopt},
      {"GB18030", 0x00AD, "\x81\x30\x85\x32"},
      // The user-defined areas of GBK and Big5 hold private-use characters,
      // which read back; Big5-HKSCS has its own characters there.
      {"GBK", 0xE000, "\xAA\xA1"},
      {"BIG5", 0xE000, "\xFA\x40"},
      {"BIG5-HKSCS", 0xE000, std::nullopt},
      {"BIG5-HKSCS", 0x20547, "\xFA\x40"},
      {"GB18030", 0xE000, "\xAA\xA1"},
      {"GB18030", 0x10FFFD, "\xE3\x32\x9A\x33"},
      // 0xFF is no character of GBK or Big5.
      {"GBK", 0xF8F5, std::nullopt},
      {"BIG5", 0xF8F8, std::nullopt},
  };
  for (const auto& c : cases) {
    const TextEncoding encoding = *EncodingNamed(c.encoding);
    std::optional<ExactEncoder> encoder = OpenOnHost(encoding);
    if (!encoder) continue;
    SCOPED_TRACE(std::string(c.encoding) + " " + CodeText(c.code));
    std::u16string text = u"a";
    if (c.code < 0x10000) {
      text.push_back(static_cast<char16_t>(c.code));
    } else {
      text.push_back(static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF)));
    }
    text += u"b";
    // Twice: the second time from what the first asked.
    for (int round = 0; round < 2; ++round) {
      std::string bytes;
      const std::size_t stop = encoder->Feed(text, bytes);
      if (c.bytes) {
        EXPECT_EQ(stop, ExactEncoder::kAllEncoded);
        EXPECT_EQ(bytes, "a" + *c.bytes + "b");
      } else {
        EXPECT_EQ(stop, 1u);
        EXPECT_EQ(bytes, "a");
      }
    }
  }
}

}  // namespace
}  // namespace fanjian
