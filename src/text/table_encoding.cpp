#include "text/table_encoding.h"

#include "text/reading_cost.h"
#include "text/utf8.h"
#include "platform/messages.h"

#include <algorithm>
#include <string>

namespace fanjian {

std::optional<TableBom> TableBomOf(std::string_view start) {
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return TableBom{TableEncoding::kUtf8, 3};
  if (start.substr(0, 2) == "\xFF\xFE") return TableBom{TableEncoding::kUtf16Le, 2};
  if (start.substr(0, 2) == "\xFE\xFF") return TableBom{TableEncoding::kUtf16Be, 2};
  return std::nullopt;
}

bool IsValidGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x80) continue;
    if (byte == 0xFF || i + 1 == text.size()) return false;
    const auto second = static_cast<unsigned char>(text[++i]);
    if (second < 0x40 || second == 0x7F || second == 0xFF) return false;
  }
  return true;
}

TableEncoding TableEncodingOf(std::string_view text) {
  if (const std::optional<TableBom> bom = TableBomOf(text)) return bom->encoding;
  text = text.substr(0, text.find('\0'));  // a zero byte ends the text
  // A GBK table, the usual kind, is seldom valid UTF-8 past its first few
  // characters: the UTF-8 check, which stops at the first invalid byte,
  // comes first, and the whole-text checks only follow for UTF-8.
  std::size_t ignored;
  if (!IsValidUtf8(text, ignored)) return TableEncoding::kGbk;
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return TableEncoding::kGbk;  // the same text either way
  if (!IsValidGbk(text)) return TableEncoding::kUtf8;
  // Valid both ways, as short tables often are: the reading that gives the
  // more ordinary Chinese; GBK where they cost the same.
  return Utf8ReadingCost(text) < GbkReadingCost(text) ? TableEncoding::kUtf8 : TableEncoding::kGbk;
}

}  // namespace fanjian

namespace fanjian {
namespace {

[[noreturn]] void ThrowUndecodable(std::string_view name, const std::string& what) {
  throw ETableEncodingError(platform::Format("Cannot read the table \"{1}\": {2}", {name, what}));
}

std::u16string DecodeUtf16(std::string_view bytes, bool little_endian, std::size_t bom, std::string_view name) {
  const char* const form = little_endian ? "UTF-16 LE" : "UTF-16 BE";
  std::u16string text;
  text.reserve(bytes.size() / 2);
  std::size_t pos = bom;
  bool ended = false;  // by a zero code unit, which ends the text
  for (; pos + 1 < bytes.size(); pos += 2) {
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    const auto unit = static_cast<char16_t>(little_endian ? second << 8 | first : first << 8 | second);
    if (unit == 0) {
      ended = true;
      break;
    }
    text.push_back(unit);
  }
  if (!ended && pos != bytes.size()) {
    ThrowUndecodable(name, platform::Format("not valid {1}: it has an odd number of bytes", {form}));
  }
  // Every high surrogate has its low one, and every low one its high one.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ++i;
    } else if (high || low) {
      ThrowUndecodable(name, platform::Format("not valid {1} at byte {2} (a lone surrogate)",
                                              {form, std::to_string(bom + 2 * i)}));
    }
  }
  return text;
}

}  // namespace

std::u16string DecodeTableText(std::string_view bytes, TableEncoding encoding, std::string_view name) {
  const std::size_t bom = TableBomOf(bytes) ? TableBomOf(bytes)->length : 0;
  switch (encoding) {
    case TableEncoding::kUtf16Le:
      return DecodeUtf16(bytes, true, bom, name);
    case TableEncoding::kUtf16Be:
      return DecodeUtf16(bytes, false, bom, name);
    case TableEncoding::kUtf8:
    case TableEncoding::kGbk:
      break;
  }
  throw std::logic_error("DecodeTableText: a GBK or UTF-8 table is read as it is");
}

std::string_view Utf8TableText(std::string_view bytes, std::string_view name) {
  const std::size_t bom = TableBomOf(bytes) ? TableBomOf(bytes)->length : 0;
  std::string_view text = bytes.substr(bom);
  text = text.substr(0, text.find('\0'));  // a zero byte ends the text
  std::size_t error = 0;
  if (!IsValidUtf8(text, error)) {
    const std::string at = std::to_string(bom + std::min(error, text.size()));
    ThrowUndecodable(name, bom > 0 ? platform::Format("not valid UTF-8 at byte {1}, after its UTF-8 byte order mark", {at})
                                   : platform::Format("not valid UTF-8 at byte {1}", {at}));
  }
  return text;
}

}  // namespace fanjian
