#include "engine/hashed_string_list.h"

#include "engine/code_page.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>

namespace fanjian {

std::size_t FindSeparator(std::string_view line) {
  for (std::size_t pos = line.find('='); pos != std::string_view::npos; pos = line.find('=', pos + 1)) {
    if (!IsSecondByte(line, pos)) return pos;
  }
  return std::string_view::npos;
}

void THashedStringList::LoadFromFile(const std::string& path) {
  SetText(platform::ReadRegularFile(platform::PathFromText(path)));
}

void THashedStringList::SetText(std::string text) {
  text_ = std::move(text);
  text_.resize(std::strlen(text_.c_str()));  // a zero byte ends the text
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
  const AnsiCodePage& code_page = AnsiCodePage::User();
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
  AnsiCodePage::User().UpperCase(upper.data(), upper.size());
  return index_.Find(upper);
}

std::string_view THashedStringList::Values(std::string_view key) const {
  int index = IndexOfName(key);
  return index < 0 ? std::string_view() : ValueAt(index, key.size());
}

}  // namespace fanjian
