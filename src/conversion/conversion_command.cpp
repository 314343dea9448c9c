/*
 * Converts wide text with the table found in a given folder, either whole or in pieces. Fed pieces
 * are walked as far as a full four-character window reaches; the tail waits for the next piece or
 * for the end. Table values are decoded on first use and kept for later matches. One converter
 * serves one text, because its running length decides the padding at the end.
 */
#include "conversion/conversion_command.h"

#include "conversion/convert_text.h"
#include "conversion/file_names.h"

#include "platform/file_system.h"

#include <algorithm>

namespace fanjian {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string TablePath(const std::string& directory) {
  std::string exact = directory + std::string(kTableFileName);
  if (platform::EntryExists(platform::PathFromText(exact))) return exact;

  std::string best;
  for (const std::string& name : platform::DirectoryEntryNames(platform::PathFromText(directory))) {
    if (EqualsIgnoringAsciiCase(name, kTableFileName) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? exact : directory + best;
}

std::string MissingTableMessage(const std::string& directory) {
  return directory + std::string(kTableFileName) + " 文件不存在！";
}

std::u16string_view UnicodeConverter::DecodedValue(int line, std::size_t key_bytes) {
  // One place for each table line, made at the first match; the table must keep its lines while
  // the converter lives.
  if (decoded_places_.empty()) decoded_places_.resize(static_cast<std::size_t>(table_.Count()));
  Place& place = decoded_places_[static_cast<std::size_t>(line)];
  if (place.start == Place::kNone) {
    const WideString value = AnsiCodePage::User().Decode(table_.ValueAt(line, key_bytes));
    // A start and a length are stored, not a pointer, since appending may move the buffer. A value
    // that decodes to nothing is remembered too, with length 0.
    place.start = decoded_values_.size();
    place.length = value.size();
    decoded_values_.append(value);
  }
  // The view holds until a later call decodes another value, so the sink copies it at once.
  return std::u16string_view(decoded_values_).substr(place.start, place.length);
}

std::size_t UnicodeConverter::Walk(std::u16string_view text, bool at_end, WideString& out) {
  struct Sink {
    UnicodeConverter& converter;
    std::u16string_view text;
    WideString& out;
    void Matched(std::size_t, std::size_t, int line, std::size_t key_bytes) {
      out.append(converter.DecodedValue(line, key_bytes));
    }
    void Unmatched(std::size_t pos) { out.push_back(text[pos]); }
  } sink{*this, text, out};
  // The padding follows from the whole text's length, not from what is left: after 6 units it is 2
  // fillers, even if one unit is pending.
  return WalkText(text, at_end, FillerCount(length_), table_, sink);
}

void UnicodeConverter::Feed(std::u16string_view text, WideString& out) {
  length_ += text.size();
  if (pending_.empty()) {
    // A walk that is not at the end stops before the last three units, so at most three are kept:
    // 5 units without a match leave 3.
    std::size_t walked = Walk(text, false, out);
    pending_.assign(text.substr(walked));
  } else {
    pending_.append(text);
    std::size_t walked = Walk(pending_, false, out);
    // Erased only after the walk, which reads pending_ through a view.
    pending_.erase(0, walked);
  }
}

void UnicodeConverter::Finish(WideString& out) {
  Walk(pending_, true, out);
  pending_.clear();
}

WideString UnicodeConverter::ConvertAll(std::u16string_view text, const THashedStringList& table) {
  WideString out;
  out.reserve(text.size());
  UnicodeConverter converter(table);
  // Feed is bypassed here, so the length that Walk takes the padding from is set by hand.
  converter.length_ = text.size();
  converter.Walk(text, true, out);
  return out;
}

CommandResult RunConversionCommand(const std::string& directory, std::u16string_view text) {
  std::string path = TablePath(directory);
  if (!FileExists(path)) return {MissingTableMessage(directory), {}};
  THashedStringList table;
  table.LoadFromFile(path);
  return {std::nullopt, UnicodeConverter::ConvertAll(text, table)};
}

}  // namespace fanjian
