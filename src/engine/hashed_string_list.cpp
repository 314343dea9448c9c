#include "engine/hashed_string_list.h"

#include "engine/code_page.h"
#include "engine/table_encoding.h"
#include "engine/utf8.h"
#include "platform/file_system.h"
#include "platform/system_text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fanjian {

std::size_t FindSeparator(std::string_view line) {
  for (std::size_t pos = line.find('='); pos != std::string_view::npos; pos = line.find('=', pos + 1)) {
    if (!IsSecondByte(line, pos)) return pos;
  }
  return std::string_view::npos;
}

void THashedStringList::LoadFromFile(const std::string& path) {
  const platform::Path file = platform::PathFromText(path);
  std::string bytes = platform::ReadRegularFile(file);
  try {
    SetFileText(std::move(bytes), path);
  } catch (const std::bad_alloc&) {
    // Too large a table: the message names it.
    platform::ThrowReadError(file, "Out of memory");
  }
}

void THashedStringList::SetFileText(std::string bytes, std::string_view name) {
  const TableEncoding encoding = TableEncodingOf(bytes);
  if (encoding == TableEncoding::kGbk) {
    SetText(std::move(bytes));
    return;
  }
  const std::u16string text = DecodeTableText(bytes, encoding, name);
  bytes = std::string();  // the table's memory is its text from here on
  SetWideText(text);
}

void THashedStringList::SetText(std::string text) {
  text_ = std::move(text);
  text_.resize(std::strlen(text_.c_str()));  // a zero byte ends the text
  utf8_values_ = false;
  SplitLines();
}

void THashedStringList::SetWideText(std::u16string_view text) {
  // Each line as its name's GBK form, its '=' and its value in UTF-8: the
  // index and the pass see the names as a GBK table has them.
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  std::string lines;
  lines.reserve(text.size() * 2);
  while (!text.empty()) {
    std::size_t stop = 0;
    while (stop != text.size() && text[stop] != u'\r' && text[stop] != u'\n') ++stop;
    const std::u16string_view line = text.substr(0, stop);
    const std::size_t separator = line.find(u'=');
    for (char16_t unit : line.substr(0, separator)) code_page.AppendForm(lines, unit);
    if (separator != std::u16string_view::npos) {
      lines.push_back('=');
      AppendUtf8(line.substr(separator + 1), lines);
    }
    text.remove_prefix(stop);
    if (!text.empty() && text.front() == u'\r') text.remove_prefix(1);
    if (!text.empty() && text.front() == u'\n') text.remove_prefix(1);
    lines.push_back('\n');
  }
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
  longest_line_ = 0;

  const char* const end = text_.data() + text_.size();
  for (const char* pos = text_.data(); pos != end;) {
    const char* stop = pos;
    while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
    lines_.emplace_back(pos, static_cast<std::size_t>(stop - pos));
    longest_line_ = std::max(longest_line_, lines_.back().size());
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

  // The upper-cased names first, then their insertion in line order: a large
  // table's index does not fit the caches, so each name's slot is fetched a
  // few names ahead of its insertion.
  struct Name {
    std::size_t start;
    std::size_t length;
    int line;
  };
  std::string upper;
  std::vector<Name> names;
  names.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::size_t separator = FindSeparator(lines_[i]);
    if (separator == std::string_view::npos) continue;
    const std::size_t start = upper.size();
    upper.append(lines_[i].data(), separator);
    code_page.UpperCase(upper.data() + start, separator);  // each name alone
    names.push_back({start, separator, static_cast<int>(i)});
  }
  constexpr std::size_t kAhead = 16;
  auto name = [&](std::size_t i) { return std::string_view(upper).substr(names[i].start, names[i].length); };
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + kAhead < names.size()) index_.Prefetch(name(i + kAhead));
    index_.Insert(name(i), names[i].line);
  }
  starts_ = UnitStarts(index_);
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
