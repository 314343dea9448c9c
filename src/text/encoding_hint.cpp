#include "text/encoding_hint.h"

#include "text/text_encoding.h"
#include "text/unicode.h"
#include "platform/messages.h"
#include "platform/text_codec.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace fanjian {
namespace {

using platform::LegacyEncoding;

struct Named {
  const char* shown;
  const char* option;
};

bool DecodesAsUtf16(std::string_view bytes, bool whole, bool little_endian) {
  Utf16Decoder decoder(little_endian);
  std::string utf8;
  return decoder.Feed(bytes, utf8) && (!whole || decoder.Finish());
}

bool DecodesAs(LegacyEncoding encoding, std::string_view bytes, bool whole) {
  std::unique_ptr<platform::LegacyDecoder> decoder;
  try {
    decoder = platform::OpenLegacyDecoder(encoding);
  } catch (const std::runtime_error&) {
    return false;  // the host has no such codec: -f would fail too
  }
  std::u16string wide;
  return decoder->Feed(bytes, wide) && (!whole || decoder->Finish(wide));
}

// How a UTF-16 code unit looks as text. ASCII text read as UTF-16 gives
// units of two ASCII bytes, which are also Chinese characters (U+6162), so
// those tell nothing; UTF-16 read in the wrong byte order gives units whose
// low byte is zero (U+6100), and legacy bytes give units outside the ranges
// of Chinese text (GB 2312's characters as UTF-16BE are Hangul).
enum class Look { kText, kNoText, kEither };

Look LookOf(char16_t unit) {
  if (unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit < 0x7F)) return Look::kText;
  const unsigned high = unit >> 8, low = unit & 0xFF;
  if (high >= 0x09 && high < 0x7F && low >= 0x09 && low < 0x7F) return Look::kEither;
  if (low == 0) return Look::kNoText;
  static constexpr struct {
    char16_t first, last;
  } kText[] = {
      {0x00A0, 0x024F},  // Latin
      {0x0370, 0x04FF},  // Greek, Cyrillic
      {0x2000, 0x2BFF},  // punctuation, symbols, arrows, box drawing
      {0x2E80, 0x9FFF},  // CJK radicals, punctuation, kana, bopomofo, ideographs
      {kFirstHighSurrogate, kLastSurrogate},  // surrogate pairs (whole: the input decodes)
      {0xF900, 0xFAFF},  // CJK compatibility ideographs
      {0xFE30, 0xFE4F},  // CJK compatibility forms
      {0xFF00, 0xFFEF},  // full-width and half-width forms
  };
  for (const auto& range : kText) {
    if (unit >= range.first && unit <= range.last) return Look::kText;
  }
  return Look::kNoText;
}

// The units that do not look like text, or -1 where the bytes do not read
// as text in this byte order: fewer than four units in five that tell
// anything look like text.
long UnitsNotText(std::string_view bytes, bool little_endian) {
  long text = 0, not_text = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    const auto unit = static_cast<char16_t>(little_endian ? second << 8 | first : first << 8 | second);
    const Look look = LookOf(unit);
    text += look == Look::kText;
    not_text += look == Look::kNoText;
  }
  return text > 0 && 4 * not_text <= text ? not_text : -1;
}

std::vector<Named> Utf16Candidates(std::string_view bytes, bool whole) {
  const long le = DecodesAsUtf16(bytes, whole, true) ? UnitsNotText(bytes, true) : -1;
  const long be = DecodesAsUtf16(bytes, whole, false) ? UnitsNotText(bytes, false) : -1;
  std::vector<Named> named;
  // Both where they look alike; else the one that looks more like text.
  if (le >= 0 && (be < 0 || le <= be)) named.push_back({"UTF-16LE", "utf-16le"});
  if (be >= 0 && (le < 0 || be <= le)) named.push_back({"UTF-16BE", "utf-16be"});
  return named;
}

std::vector<Named> LegacyCandidates(std::string_view bytes, bool whole) {
  std::vector<Named> named;
  if (DecodesAs(LegacyEncoding::kGb18030, bytes, whole)) named.push_back({"GB18030", "gb18030"});
  else if (DecodesAs(LegacyEncoding::kGbk, bytes, whole)) named.push_back({"GBK", "gbk"});
  if (DecodesAs(LegacyEncoding::kBig5, bytes, whole)) named.push_back({"Big5", "big5"});
  return named;
}

}  // namespace

std::string NotUtf8Hint(std::string_view start, bool whole) {
  // Legacy text has no zero bytes, and UTF-16 has one in each ASCII
  // character; either way UTF-16 comes in where nothing else decodes.
  const bool zeros = start.find('\0') != std::string_view::npos;
  std::vector<Named> named = zeros ? Utf16Candidates(start, whole) : LegacyCandidates(start, whole);
  if (named.empty()) named = zeros ? LegacyCandidates(start, whole) : Utf16Candidates(start, whole);
  if (named.empty()) return "";
  std::string shown, options;
  for (std::size_t i = 0; i < named.size(); ++i) {
    const char* separator = i == 0 ? "" : i + 1 == named.size() ? platform::Translate(" or ") : ", ";
    shown += separator + std::string(named[i].shown);
    options += separator + std::string("-f ") + named[i].option;
  }
  return platform::Format("({1}? try {2})", {shown, options});
}

}  // namespace fanjian
