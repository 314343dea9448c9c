#include "conversion/unicode_converter.h"

#include "conversion/ascii_runs.h"
#include "conversion/convert_text.h"

#include <algorithm>
#include <array>

namespace fanjian {
namespace {

const char16_t* NoReplacements() {
  static const std::array<char16_t, 0x10000> none{};
  return none.data();
}

}  // namespace

UnicodeConverter::UnicodeConverter(const THashedStringList& table)
    : table_(table),
      replacements_(NoReplacements()),
      special_(table.Starts().MayChange()),
      ascii_special_(special_.HasAscii()) {}

std::u16string_view UnicodeConverter::DecodeValue(int line, std::size_t name_bytes) {
  if (decoded_places_.empty()) decoded_places_.resize(static_cast<std::size_t>(table_.Count()));
  Place& place = decoded_places_[static_cast<std::size_t>(line)];
  if (place.start == Place::kNone) {
    const WideString value = AnsiCodePage::User().Decode(table_.ValueAt(line, name_bytes));
    place.start = decoded_values_.size();
    place.length = value.size();
    decoded_values_.append(value);
  }
  return std::u16string_view(decoded_values_).substr(place.start, place.length);
}

void UnicodeConverter::AppendStandingAlone(char16_t unit, WideString& out) {
  const int line = table_.Index().OnlyNameOf(AnsiCodePage::User().UpperForm(unit));
  const std::u16string_view value = DecodedValue(line, 2);
  if (value.size() == 1) {
    if (!own_replacements_) {
      own_replacements_ = std::make_unique<char16_t[]>(0x10000);
      replacements_ = own_replacements_.get();
    }
    own_replacements_[unit] = static_cast<char16_t>(unit ^ value[0]);
    special_.Remove(unit);
  }
  out.append(value);
}

std::size_t UnicodeConverter::TakeFixed(std::u16string_view text, std::size_t pos, std::size_t end,
                                        WideString& out) {
  const UnitSet& need_look = table_.Starts().NeedLook();
  const UnitSet& special = special_;
  const char16_t* const units = text.data();
  const char16_t* replacements = replacements_;
  while (pos < end) {
    // Characters beyond ASCII that stay or are replaced through the table,
    // a buffer at a time: one append for many characters.
    constexpr std::size_t kBuffer = 256;
    char16_t buffer[kBuffer];
    const std::size_t room = std::min(kBuffer, end - pos);
    std::size_t count = 0;
    for (; count < room; ++count) {
      const char16_t unit = units[pos + count];
      if (unit < 0x80 || special.Has(unit)) break;
      buffer[count] = static_cast<char16_t>(unit ^ replacements[unit]);
    }
    out.append(buffer, count);
    pos += count;
    if (count == room) continue;

    const char16_t unit = units[pos];
    if (special.Has(unit)) {
      if (need_look.Has(unit)) break;
      AppendStandingAlone(unit, out);
      replacements = replacements_;  // it may have made the converter's own table
      ++pos;
    } else {  // ASCII that stays, a block at a time unless some of it begins names
      const std::size_t ascii = ascii_special_ ? 1 : LeadingAscii(units + pos, end - pos);
      out.append(units + pos, ascii);
      pos += ascii;
    }
  }
  return pos;
}

std::size_t UnicodeConverter::Walk(std::u16string_view text, bool at_end, WideString& out) {
  struct Sink {
    UnicodeConverter& converter;
    std::u16string_view text;
    WideString& out;
    void Matched(std::size_t, const WindowMatch& match) {
      const std::u16string_view value = converter.DecodedValue(match.line, match.name_bytes);
      if (value.size() == 1) out.push_back(value[0]);  // most values are one character
      else out.append(value);
    }
    std::size_t TakeFixed(std::size_t pos, std::size_t end) { return converter.TakeFixed(text, pos, end, out); }
    void Missed(std::size_t pos) { out.push_back(text[pos]); }
  } sink{*this, text, out};
  return WalkText(text, at_end, FillerCount(length_), table_, sink);
}

void UnicodeConverter::Feed(std::u16string_view text, WideString& out) {
  length_ += text.size();
  if (!pending_.empty()) {
    // The kept units with the first few new ones behind them, enough for the
    // walk to get past them; the rest of the piece is walked where it lies.
    const std::size_t kept = pending_.size();
    const std::size_t lent = std::min(text.size(), kWindow);
    pending_.append(text.substr(0, lent));
    const std::size_t walked = Walk(pending_, false, out);
    if (walked < kept) {  // too little new text: keep all of it
      pending_.erase(0, walked);
      return;
    }
    text.remove_prefix(walked - kept);
    pending_.clear();
  }
  const std::size_t walked = Walk(text, false, out);
  pending_.assign(text.substr(walked));
}

void UnicodeConverter::Finish(WideString& out) {
  Walk(pending_, true, out);
  pending_.clear();
}

WideString UnicodeConverter::ConvertAll(std::u16string_view text, const THashedStringList& table) {
  WideString out;
  out.reserve(text.size());
  UnicodeConverter converter(table);
  converter.length_ = text.size();
  converter.Walk(text, true, out);
  return out;
}

}  // namespace fanjian
