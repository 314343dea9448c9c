#include "engine/unicode_converter.h"

#include "text/ascii_runs.h"
#include "engine/walk.h"

#include <algorithm>

namespace fanjian {

// Writes the walk's results as UTF-16.
class UnicodeConverter::Writer {
 public:
  Writer(UnicodeConverter& converter, WideString& out)
      : lookups_(converter.table_.Lookups()), values_(converter.values_), results_(converter.results_), out_(out) {}

  std::size_t CopyAscii(const char16_t* from, std::size_t size) {
    const std::size_t ascii = CopyLeadingAscii(from, size, out_.Room(size));
    out_.Wrote(ascii);
    return ascii;
  }
  void Fixed(char16_t unit) {
    if (!lookups_.MayChange(unit)) return out_.Append(unit);
    const auto* entry = results_.Find(unit);
    if (entry == nullptr) entry = &Learn(unit);
    if (FixedResults<char16_t>::Length(*entry) <= FixedResults<char16_t>::kShort) {
      out_.Wrote(FixedResults<char16_t>::WriteShort(*entry, out_.Room(FixedResults<char16_t>::kShort)));
    } else {
      out_.Append(results_.Long(*entry));
    }
  }
  void Pair(char32_t code_point) {
    out_.Append(HighSurrogateOf(code_point));
    out_.Append(LowSurrogateOf(code_point));
  }
  void Matched(const SpanMatch& match) { out_.Append(values_.Of(match)); }
  void Missed(const WalkChar& c) { out_.Append(c.unit); }

 private:
  const FixedResults<char16_t>::Entry& Learn(char16_t unit) {
    const SpanMatch match = lookups_.FindAlone(unit);
    return results_.Learn(unit, match.characters > 0 ? values_.Of(match) : std::u16string_view(&unit, 1));
  }

  const SpanLookups& lookups_;
  DecodedValues& values_;
  FixedResults<char16_t>& results_;
  GrowingOutput<WideString> out_;
};

UnicodeConverter::UnicodeConverter(const THashedStringList& table) : table_(table), values_(table) {}

std::size_t UnicodeConverter::Walk(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out) {
  Writer writer(*this, out);
  Utf16Input input(text, at_end, fillers);
  fanjian::Walk(input, writer, table_.Lookups());
  return input.Position();
}

void UnicodeConverter::Feed(std::u16string_view text, WideString& out) {
  length_ += text.size();
  if (!pending_.empty()) {
    // The kept units with the first few new ones behind them, enough for the
    // walk to get past them; the rest of the piece is walked where it lies.
    const std::size_t kept = pending_.size();
    const std::size_t lent = std::min(text.size(), kLongestSpan);
    pending_.append(text.substr(0, lent));
    const std::size_t walked = Walk(pending_, false, 0, out);
    if (walked < kept) {  // too little new text: keep all of it
      pending_.erase(0, walked);
      return;
    }
    text.remove_prefix(walked - kept);
    pending_.clear();
  }
  const std::size_t walked = Walk(text, false, 0, out);
  pending_.assign(text.substr(walked));
}

void UnicodeConverter::Finish(WideString& out) {
  Walk(pending_, true, FillerCount(length_), out);
  pending_.clear();
}

WideString UnicodeConverter::ConvertAll(std::u16string_view text, const THashedStringList& table) {
  WideString out;
  out.reserve(text.size());
  UnicodeConverter converter(table);
  converter.length_ = text.size();
  converter.Walk(text, true, FillerCount(text.size()), out);
  return out;
}

}  // namespace fanjian
