#include "conversion/unicode_converter.h"

#include "conversion/convert_text.h"

#include <algorithm>

namespace fanjian {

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
    void UnmatchedRun(std::size_t pos, std::size_t count) { out.append(text.data() + pos, count); }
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
