// What the walk asks of a table, and the devices that make the asking cheap.
//
// The walk (walk.h) asks at each code unit whether a name may begin there,
// and where one may, which of the spans from there is the longest name. A
// plain hash of the names answers both (tests/support/plain_model.h is the
// rule); the devices below keep most code units from costing a look into it.
// Each is kept for a benchmark of bench/conversion_bench.cpp (build-bench,
// `make bench`); the figures are medians of side-by-side runs on one machine
// with the device and without it, the device last measured as said.
//
// - Unit-start sets (UnitStarts: NeedLook, MayChange, 8 KB bitmaps each):
//   most code units begin no name longer than themselves, so their result
//   is fixed and the writers keep it (fixed_results.h). BM_ConvertAllProse/0
//   (prose, starter table): 5.17 ms with the sets and the pair filter, 6.99
//   ms with the sets alone, and the stream's BM_ConvertUtf8StreamProse/0
//   rests on them as the converter's UTF-8 to UTF-8 path.
// - Looking everywhere (UnitStarts::LookEverywhere, over kManyLooks = 1024
//   units that begin longer names): on a table of phrases, asking the pair
//   filter at every non-ASCII unit costs less than the branches mispredicted
//   on which units to ask at. BM_ConvertAllProse/1 (prose, 100,000-entry
//   table): 6.42 ms, was 15.75 ms; the stream on the same prose and table at
//   1.23 times the starter table's run, was 1.42.
// - The pair filter (NameIndex::MayBeginPair): three bits a pair of first
//   characters in one 64-bit word, about 32 bits a name. Where it says no,
//   the unit's result is its fixed one and no span is looked up.
//   BM_ConvertAllProse/0: 5.17 ms, 6.99 ms without it (above).
// - Lengths by start (NameIndex's lengths_by_start_): which name lengths
//   begin with a span's first two bytes; FindLongest and FindAlone look up
//   only those. OnlyNameOf reads it to find the units that stand alone.
// - The prefetch ring of index building (THashedStringList::BuildIndex):
//   each name's slot is fetched sixteen names ahead of its insertion, since
//   a large table's slots miss every cache. BM_LoadAndIndex/200000.
#pragma once

#include "text/code_page.h"
#include "text/unicode.h"
#include "engine/name_index.h"
#include "engine/unit_starts.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace fanjian {

inline constexpr char16_t kFiller = u'@';

class SpanLookups {
 public:
  // Lookups into `index`, which must outlive them; they know no unit
  // starts until Rebuild.
  explicit SpanLookups(const NameIndex& index) : index_(index), code_page_(AnsiCodePage::Gbk()) {}
  SpanLookups(const SpanLookups&) = delete;
  SpanLookups& operator=(const SpanLookups&) = delete;

  // After the index has changed.
  void Rebuild() {
    starts_ = UnitStarts(index_);
    ascii_may_change_ = starts_.MayChange().HasAscii();
  }

  const NameIndex& Index() const { return index_; }
  const UnitStarts& Starts() const { return starts_; }
  const AnsiCodePage& CodePage() const { return code_page_; }

  // Whether some ASCII unit may be replaced: else runs of ASCII stay.
  bool AsciiMayChange() const { return ascii_may_change_; }
  // Whether `unit` may not stay as it is wherever it stands alone.
  bool MayChange(char16_t unit) const { return starts_.MayChange().Has(unit); }
  // Whether a name of two characters or more may begin with `first` and
  // `second`.
  bool MayBeginPair(char16_t first, char16_t second) const {
    return index_.MayBeginPair(code_page_.UpperForm(first), code_page_.UpperForm(second));
  }
  // The name of `unit` alone, where it is looked up alone and has one.
  SpanMatch FindAlone(char16_t unit) const {
    return MayMatchAlone(unit) ? index_.FindAlone(code_page_.UpperForm(unit)) : SpanMatch{};
  }
  // The match whose value is the fixed result of `unit`: its own name's,
  // where it may change and has one; none where it stays.
  SpanMatch FixedMatch(char16_t unit) const { return MayChange(unit) ? FindAlone(unit) : SpanMatch{}; }

  // The longest span that the walk finds at `text[pos]`; none (0
  // characters) when it matches nothing. The text goes on to `working`
  // (its fillers included, where it ends after `text`).
  //
  // A surrogate pair is never split: a match never begins at a low
  // surrogate, and a span never ends between the halves of a pair. Every
  // character of the range of single-character names has a two-byte form in
  // the code page, so a character whose form begins no name never matches
  // alone either.
  SpanMatch FindSpanAt(std::u16string_view text, std::size_t pos, std::size_t working) const {
    const std::size_t size = text.size();
    const char16_t first = text[pos];
    const PackedForm first_form = code_page_.UpperForm(first);
    // Most names that begin here are longer than the text has: where none
    // begins with this character and the next, only the character alone is
    // looked up.
    PackedForm second_form = 0;
    if (pos + 1 < size) second_form = code_page_.UpperForm(text[pos + 1]);
    else if (pos + 1 < working) second_form = kFiller;
    if (!index_.MayBeginPair(first_form, second_form)) {
      return MayMatchAlone(first) ? index_.FindAlone(first_form) : SpanMatch{};
    }
    // The forms of the four characters from here on, fillers past the end,
    // and which of the spans may be looked up.
    std::array<PackedForm, 4> forms;
    forms.fill(kFiller);
    unsigned allowed = 0;
    const std::size_t span = working - pos < 4 ? working - pos : 4;
    for (std::size_t n = 1; n <= span; ++n) {
      const std::size_t at = pos + n - 1;
      if (at >= size) {
        allowed |= 1u << (n - 1);
        continue;
      }
      forms[n - 1] = code_page_.UpperForm(text[at]);
      if (forms[n - 1] == 0) break;  // names hold no zero byte
      if (!(IsHighSurrogate(text[at]) && at + 1 < size && IsLowSurrogate(text[at + 1]))) allowed |= 1u << (n - 1);
    }
    if (!MayMatchAlone(first)) allowed &= ~1u;
    return index_.FindLongest(forms, allowed);
  }

 private:
  const NameIndex& index_;
  const AnsiCodePage& code_page_;
  UnitStarts starts_;
  bool ascii_may_change_ = false;
};

}  // namespace fanjian
