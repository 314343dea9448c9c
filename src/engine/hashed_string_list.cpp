#include "engine/hashed_string_list.h"

#include "text/code_page.h"
#include "text/table_encoding.h"
#include "text/utf8.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/system_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace fanjian {
namespace {

// The end of the line that begins at `pos`: its first CR or LF, or `end`.
// Eight bytes at a look, since a table is mostly short lines.
const char* LineEnd(const char* pos, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    for (; end - pos >= 8; pos += 8) {
      std::uint64_t word;
      std::memcpy(&word, pos, 8);
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      // The high bit of each zero byte; bytes after the first may be wrong.
      const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (found != 0) return pos + std::countr_zero(found) / 8;
    }
  }
  while (pos != end && *pos != '\r' && *pos != '\n') ++pos;
  return pos;
}

// A line's name as the index takes it, in one walk over its characters as
// GBK splits them: where its separator is (FindSeparator's), and the name
// upper-cased as UpperCase does it and packed, where it has one to eight
// bytes (else 0).
struct LineName {
  std::size_t separator = std::string_view::npos;
  PackedKey key = 0;
};

LineName ReadName(std::string_view line, const AnsiCodePage& code_page) {
  PackedKey key = 0;  // past eight bytes it is not used
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (code_page.IsLeadByte(byte) && i + 1 < line.size()) {
      key = key << 16 | code_page.UpperDoubleByte(byte, static_cast<unsigned char>(line[i + 1]));
      i += 2;
    } else if (byte == '=') {
      return {i, i <= kMaxPackedBytes ? key : 0};
    } else {
      key = key << 8 | AnsiCodePage::UpperSingleByte(byte);
      i += 1;
    }
  }
  return {};
}

}  // namespace

std::size_t FindSeparator(std::string_view line) { return ReadName(line, AnsiCodePage::Gbk()).separator; }

void THashedStringList::LoadFromFile(const platform::Path& file) {
  std::string bytes = platform::ReadRegularFile(file);
  try {
    SetFileText(std::move(bytes), platform::PathText(file));
  } catch (const std::bad_alloc&) {
    // Too large a table: the message names it.
    platform::ThrowReadError(file, platform::Translate("Out of memory"));
  }
}

void THashedStringList::SetFileText(std::string bytes, std::string_view name) {
  const TableEncoding encoding = TableEncodingOf(bytes);
  if (encoding == TableEncoding::kGbk) {
    SetText(std::move(bytes));
  } else if (encoding == TableEncoding::kUtf8) {
    SetUtf8Text(Utf8TableText(bytes, name));
  } else {
    // UTF-16, as UTF-8 (it has no lone surrogate: Utf16TableText checks).
    std::string utf8 = Utf16TableText(bytes, encoding, name);
    bytes = std::string();  // the table's memory is its text from here on
    SetUtf8Text(utf8);
  }
}

void THashedStringList::SetText(std::string text) {
  text_ = std::move(text);
  text_.resize(std::strlen(text_.c_str()));  // a zero byte ends the text
  utf8_values_ = false;
  SplitLines();
}

void THashedStringList::SetUtf8Text(std::string_view text) {
  // Each line as its name's GBK form (a form for each UTF-16 code unit), its
  // '=' and its value as it is: the index and the pass see the names as a
  // GBK table has them. A GBK form is never longer than the UTF-8 it comes
  // from, and each line break gives one '\n'.
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  std::string lines(text.size() + 1, '\0');
  char* write = lines.data();
  auto write_form = [&](char16_t unit) {
    const PackedForm form = code_page.Form(unit);
    if (form >= 0x100) *write++ = static_cast<char>(form >> 8);
    *write++ = static_cast<char>(form & 0xFF);
  };
  const char* pos = text.data();
  const char* const end = pos + text.size();
  while (pos != end) {
    const char* const stop = LineEnd(pos, end);
    const char* at = pos;
    while (at != stop && *at != '=') {
      int length = 0;
      const char32_t code_point = ReadValidUtf8(reinterpret_cast<const unsigned char*>(at), length);
      if (code_point < 0x10000) {
        write_form(static_cast<char16_t>(code_point));
      } else {
        write_form(static_cast<char16_t>(0xD7C0 + (code_point >> 10)));
        write_form(static_cast<char16_t>(0xDC00 | (code_point & 0x3FF)));
      }
      at += length;
    }
    // '=' and the value as they are, or nothing.
    write = std::copy(at, stop, write);
    *write++ = '\n';
    pos = stop;
    if (pos != end && *pos == '\r') ++pos;
    if (pos != end && *pos == '\n') ++pos;
  }
  lines.resize(static_cast<std::size_t>(write - lines.data()));
  text_ = std::move(lines);
  utf8_values_ = true;
  SplitLines();
}

WideString THashedStringList::DecodeValue(std::string_view value) const {
  if (!utf8_values_) return AnsiCodePage::Gbk().Decode(value);
  WideString wide;
  Utf8Decoder decoder;
  decoder.Feed(value, wide);  // the table made it: it is valid
  return wide;
}

void THashedStringList::AppendAnsiValue(AnsiString& out, std::string_view value) const {
  if (!utf8_values_) {
    out.append(value);
    return;
  }
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  for (char16_t unit : DecodeValue(value)) code_page.AppendForm(out, unit);
}

void THashedStringList::SplitLines() {
  lines_.clear();

  const char* const end = text_.data() + text_.size();
  // A line holds a name, '=' and a line break, mostly more: room for a line
  // in eight bytes is seldom outgrown, and the room no line takes is never
  // touched.
  lines_.reserve(text_.size() / 8 + 1);
  for (const char* pos = text_.data(); pos != end;) {
    const char* stop = LineEnd(pos, end);
    lines_.emplace_back(pos, static_cast<std::size_t>(stop - pos));
    pos = stop;
    if (pos != end && *pos == '\r') ++pos;
    if (pos != end && *pos == '\n') ++pos;
  }
  BuildIndex();
}

void THashedStringList::BuildIndex() {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  index_.Clear();
  index_.Reserve(lines_.size());

  // Names are inserted in line order. A large table's index does not fit
  // the caches, so each packed name's slot is fetched a few names ahead of
  // its insertion.
  constexpr std::size_t kAhead = 16;
  struct Pending {
    PackedKey key;
    int line;
  };
  std::array<Pending, kAhead> pending;
  std::size_t count = 0;
  std::string upper;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineName name = ReadName(lines_[i], code_page);
    if (name.separator == std::string_view::npos) continue;
    if (name.key == 0) {  // empty, or longer than eight bytes
      upper.assign(lines_[i].data(), name.separator);
      code_page.UpperCase(upper.data(), upper.size());
      index_.Insert(upper, static_cast<int>(i));
      continue;
    }
    Pending& next = pending[count++ % kAhead];
    if (count > kAhead) index_.InsertPacked(next.key, next.line);
    index_.Prefetch(name.key);
    next = {name.key, static_cast<int>(i)};
  }
  for (std::size_t k = count > kAhead ? count - kAhead : 0; k < count; ++k) {
    index_.InsertPacked(pending[k % kAhead].key, pending[k % kAhead].line);
  }
  lookups_.Rebuild();
}

int THashedStringList::IndexOfName(std::string_view key) const {
  std::string upper(key);
  AnsiCodePage::Gbk().UpperCase(upper.data(), upper.size());
  return index_.Find(upper);
}

std::string_view THashedStringList::Values(std::string_view key) const {
  int index = IndexOfName(key);
  return index < 0 ? std::string_view() : ValueAt(index, key.size());
}

}  // namespace fanjian
