#include "engine/unicode_converter.h"

#include "text/ascii_runs.h"
#include "engine/walk.h"

#include <algorithm>

namespace fanjian {

// Writes the walk's results as UTF-16.
class UnicodeConverter::Writer {
 public:
  using Cursor = FixedCursor<char16_t>;

  Writer(UnicodeConverter& converter, WideString& out)
      : lookups_(converter.table_.Lookups()), values_(converter.values_), results_(converter.results_), out_(out) {}

  Cursor Open() { return out_.Open(results_); }
  void Close(const Cursor& at) { out_.Close(at); }

  std::size_t CopyAscii(Cursor& at, const char16_t* from, std::size_t size) {
    out_.MakeRoom(at, size);
    const std::size_t ascii = CopyLeadingAscii(from, size, at.write);
    at.write += ascii;
    return ascii;
  }
  void Fixed(Cursor& at, char16_t unit) {
    if (at.TryFixed(unit)) [[likely]] return;
    Close(at);
    FixedTheLongWay(unit);
    at = Open();
  }
  void Pair(Cursor& at, char32_t code_point) {
    out_.MakeRoom(at, 2);
    *at.write++ = HighSurrogateOf(code_point);
    *at.write++ = LowSurrogateOf(code_point);
  }
  void Matched(Cursor& at, const SpanMatch& match) {
    Close(at);
    out_.Append(values_.Of(match));
    at = Open();
  }
  void Missed(Cursor& at, const WalkChar& c) {
    out_.MakeRoom(at, 1);
    *at.write++ = c.unit;
  }

 private:
  // A result not known yet, a long one, or one that needs more room.
  [[gnu::noinline]] void FixedTheLongWay(char16_t unit) {
    out_.Append(results_.Of(unit, [&] {
      const SpanMatch match = lookups_.FixedMatch(unit);
      return match.characters > 0 ? values_.Of(match) : std::u16string_view(&unit, 1);
    }));
  }

  const SpanLookups& lookups_;
  DecodedValues& values_;
  FixedResults<char16_t>& results_;
  GrowingOutput<WideString> out_;
};

UnicodeConverter::UnicodeConverter(const THashedStringList& table) : table_(table), values_(table) {}

std::size_t UnicodeConverter::Walk(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out) {
  Writer writer(*this, out);
  return fanjian::Walk(Utf16Input(text, at_end, fillers), writer, table_.Lookups()).Position();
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
