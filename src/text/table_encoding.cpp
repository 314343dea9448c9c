#include "text/table_encoding.h"

#include "text/reading_cost.h"
#include "text/text_encoding.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "platform/gbk_bytes.h"
#include "platform/messages.h"
#include "platform/text_end.h"

#include <algorithm>
#include <string>

namespace fanjian {
namespace {

[[noreturn]] void ThrowUndecodable(std::string_view name, const std::string& what) {
  throw ETableEncodingError(platform::Format("Cannot read the table \"{1}\": {2}", {name, what}));
}

std::size_t BomLength(std::string_view bytes) {
  const std::optional<ByteOrderMark> bom = ByteOrderMarkOf(bytes);
  return bom ? bom->length : 0;
}

}  // namespace

std::optional<TableBom> TableBomOf(std::string_view start) {
  const std::optional<ByteOrderMark> bom = ByteOrderMarkOf(start);
  if (!bom) return std::nullopt;
  switch (bom->form) {
    case ByteOrderMark::kUtf8: return TableBom{TableEncoding::kUtf8, bom->length};
    case ByteOrderMark::kUtf16Le: return TableBom{TableEncoding::kUtf16Le, bom->length};
    case ByteOrderMark::kUtf16Be: return TableBom{TableEncoding::kUtf16Be, bom->length};
  }
  return std::nullopt;
}

bool IsValidGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x80) continue;
    if (byte == 0xFF || i + 1 == text.size()) return false;
    if (!platform::IsGbkTrailByte(static_cast<unsigned char>(text[++i]))) return false;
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

std::string Utf16TableText(std::string_view bytes, TableEncoding encoding, std::string_view name) {
  if (encoding != TableEncoding::kUtf16Le && encoding != TableEncoding::kUtf16Be) {
    throw std::logic_error("Utf16TableText: a GBK or UTF-8 table is read as it is");
  }
  const bool little_endian = encoding == TableEncoding::kUtf16Le;
  const char* const form = little_endian ? "UTF-16 LE" : "UTF-16 BE";
  const std::size_t bom = BomLength(bytes);
  const std::size_t end = platform::FindTextEnd(bytes);  // a zero code unit ends the text
  if (end == std::string_view::npos && (bytes.size() - bom) % 2 != 0) {
    ThrowUndecodable(name, platform::Format("not valid {1}: it has an odd number of bytes", {form}));
  }
  // Every high surrogate has its low one, and every low one its high one.
  Utf16Decoder decoder(little_endian);
  std::string text;
  if (!decoder.Feed(bytes.substr(bom, end == std::string_view::npos ? end : end - bom), text) || !decoder.Finish()) {
    ThrowUndecodable(name, platform::Format("not valid {1} at byte {2} (a lone surrogate)",
                                            {form, std::to_string(bom + decoder.ErrorOffset())}));
  }
  return text;
}

std::string_view Utf8TableText(std::string_view bytes, std::string_view name) {
  const std::size_t bom = BomLength(bytes);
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
