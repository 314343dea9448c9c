#include "engine/unicode_converter.h"

#include "text/ascii_runs.h"
#include "engine/convert_text.h"

#include <algorithm>
#include <array>
#include <new>

namespace fanjian {
namespace {

const char16_t* NoReplacements() {
  static const std::array<char16_t, 0x10000> none{};
  return none.data();
}

}  // namespace

// Writes past the end of a string: the string is grown ahead of what is
// written (zero-filled, at least doubling) and cut to it when done, so that
// runs are written where they go without an append for each.
class UnicodeConverter::Output {
 public:
  explicit Output(WideString& out) : out_(out), size_(out.size()) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { out_.resize(size_); }

  // Where to write at least `count` more units.
  char16_t* Room(std::size_t count) {
    if (out_.size() - size_ < count) out_.resize(std::max(2 * out_.size(), size_ + count));
    return out_.data() + size_;
  }
  // `count` units were written there.
  void Wrote(std::size_t count) { size_ += count; }

  void Append(std::u16string_view units) {
    std::copy(units.begin(), units.end(), Room(units.size()));
    Wrote(units.size());
  }

 private:
  WideString& out_;
  std::size_t size_;
};

UnicodeConverter::UnicodeConverter(const THashedStringList& table)
    : table_(table),
      replacements_(NoReplacements()),
      special_(table.Starts().MayChange()),
      ascii_special_(special_.HasAscii()) {}

std::u16string_view UnicodeConverter::DecodeValue(int line, std::size_t name_bytes) {
  if (!decoded_places_) {
    decoded_places_.reset(static_cast<Place*>(std::calloc(static_cast<std::size_t>(table_.Count()), sizeof(Place))));
    if (!decoded_places_) throw std::bad_alloc();
  }
  Place& place = decoded_places_[static_cast<std::size_t>(line)];
  if (place.start_and_one == 0) {
    const WideString value = table_.DecodeValue(table_.ValueAt(line, name_bytes));
    place.start_and_one = decoded_values_.size() + 1;
    place.length = value.size();
    decoded_values_.append(value);
  }
  return std::u16string_view(decoded_values_).substr(place.start_and_one - 1, place.length);
}

void UnicodeConverter::AppendAlone(char16_t unit, Output& out) {
  const SpanMatch match =
      MayMatchAlone(unit) ? table_.Index().FindAlone(AnsiCodePage::Gbk().UpperForm(unit)) : SpanMatch{};
  const std::u16string_view value = match.characters > 0 ? DecodedValue(match.line, 2) : std::u16string_view(&unit, 1);
  if (value.size() == 1) {
    if (value[0] != unit && !own_replacements_) {
      own_replacements_ = std::make_unique<char16_t[]>(0x10000);
      replacements_ = own_replacements_.get();
    }
    if (own_replacements_) own_replacements_[unit] = static_cast<char16_t>(unit ^ value[0]);
    special_.Remove(unit);
  }
  out.Append(value);
}

std::size_t UnicodeConverter::TakeFixed(std::u16string_view text, std::size_t pos, std::size_t end, Output& out) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  const NameIndex& index = table_.Index();
  const UnitStarts& starts = table_.Starts();
  const UnitSet& special = special_;
  const bool ascii_special = ascii_special_;
  const char16_t* const units = text.data();
  const char16_t* replacements = replacements_;
  // Whether a name of two characters or more may begin at `at`, where a
  // character that begins longer names stands (or any, looking everywhere).
  auto may_begin_longer = [&](std::size_t at) {
    if (at + 1 >= end) return true;  // the walk looks at the last ones
    return index.MayBeginPair(code_page.UpperForm(units[at]), code_page.UpperForm(units[at + 1]));
  };
  while (pos < end) {
    // Each character here gives one unit: it stays, or it is replaced through
    // the table. ASCII that stays goes a block at a time (unless some of it
    // begins names).
    char16_t* const begin = out.Room(end - pos);
    char16_t* write = begin;
    while (pos < end) {
      const char16_t unit = units[pos];
      if (unit < 0x80 && !ascii_special) {
        const std::size_t ascii = CopyLeadingAscii(units + pos, end - pos, write);
        write += ascii;
        pos += ascii;
        continue;
      }
      if (special.Has(unit)) break;
      // A character that begins longer names, where none begins with it
      // and the next, gives its result alone, which is known by now.
      if (starts.AsksAt(unit) && may_begin_longer(pos)) break;
      *write++ = static_cast<char16_t>(unit ^ replacements[unit]);
      ++pos;
    }
    out.Wrote(static_cast<std::size_t>(write - begin));
    if (pos == end) break;
    const char16_t unit = units[pos];
    // A longer name may begin here: the walk looks.
    if (!special.Has(unit) || (starts.NeedLook().Has(unit) && may_begin_longer(pos))) break;
    // It stands alone, or it begins longer names and none here, and its
    // result has not been found yet or is longer than one unit.
    AppendAlone(unit, out);
    replacements = replacements_;  // it may have made the converter's own table
    ++pos;
  }
  return pos;
}

std::size_t UnicodeConverter::Walk(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out) {
  Output output(out);
  struct Sink {
    UnicodeConverter& converter;
    std::u16string_view text;
    Output& out;
    void Matched(std::size_t, const SpanMatch& match) {
      out.Append(converter.DecodedValue(match.line, match.name_bytes));
    }
    std::size_t TakeFixed(std::size_t pos, std::size_t end) { return converter.TakeFixed(text, pos, end, out); }
    void Missed(std::size_t pos) { out.Append(text.substr(pos, 1)); }
  } sink{*this, text, output};
  return WalkText(text, at_end, fillers, table_, sink);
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
