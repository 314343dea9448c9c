// The conversion that the window's Ctrl+T and the command-line converter run.
//
// Unlike `ConvertText`, it keeps Unicode: each match gives its value decoded
// from GBK, and every other character keeps its own code units, so a
// character without a GBK form (ö, an emoji) survives the conversion.
#pragma once

#include "text/code_page.h"
#include "engine/hashed_string_list.h"
#include "engine/unit_starts.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace fanjian {

// Converts text that may arrive in pieces; the result is the same as that of
// converting the whole text at once.
class UnicodeConverter {
 public:
  explicit UnicodeConverter(const THashedStringList& table);

  // Converts what it can of `text` and keeps the last few code units, whose
  // spans need the text that follows.
  void Feed(std::u16string_view text, WideString& out);
  // The text has ended: converts what was kept back, padded as the end of
  // the text. More text may follow where the text so far ends in a line
  // break, which no span reaches across.
  void Finish(WideString& out);

  static WideString ConvertAll(std::u16string_view text, const THashedStringList& table);

  // For a converter that gives most characters their results itself (the
  // stream converter, on UTF-8) and hands this one only the stretches where
  // spans must be looked up.
  //
  // Walks `text`, which begins at a position that the walk of the whole text
  // reaches, as Feed and Finish walk: with `at_end`, all of it, the text then
  // ending after `fillers` fillers; otherwise the positions whose span and
  // the code unit after it lie inside `text`. Appends their results to `out`
  // and gives the position reached. Keeps nothing back.
  std::size_t WalkStretch(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out) {
    return Walk(text, at_end, fillers, out);
  }
  // The decoded value of a match.
  std::u16string_view MatchedValue(const SpanMatch& match) { return DecodedValue(match.line, match.name_bytes); }

 private:
  // The longest span; a walk that is not at the end stops this far before it.
  static constexpr std::size_t kLongestSpan = 4;
  class Output;

  std::size_t Walk(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out);
  // The value of `line` decoded, decoding it on its first match.
  std::u16string_view DecodedValue(int line, std::size_t name_bytes) {
    if (decoded_places_) {
      const Place& place = decoded_places_[static_cast<std::size_t>(line)];
      if (place.start_and_one != 0) {
        return std::u16string_view(decoded_values_).substr(place.start_and_one - 1, place.length);
      }
    }
    return DecodeValue(line, name_bytes);
  }
  std::u16string_view DecodeValue(int line, std::size_t name_bytes);
  // The walk's sink's TakeFixed, for `text`.
  std::size_t TakeFixed(std::u16string_view text, std::size_t pos, std::size_t end, Output& out);
  // Appends the result of `unit` alone (its name's value, or itself), for a
  // character that stands alone or that begins longer names where none
  // begins; a result of one unit is given from `replacements_` from then on.
  void AppendAlone(char16_t unit, Output& out);

  // Where the decoded value of each line that has matched lies in
  // `decoded_values_`; a line that has not matched yet has none (0). The
  // places are zeroed memory, one for each line of the table: the pages of
  // a large table's lines that never match cost nothing.
  struct Place {
    std::size_t start_and_one;
    std::size_t length;
  };
  struct FreePlaces {
    void operator()(Place* places) const { std::free(places); }
  };

  const THashedStringList& table_;
  // What a character with a fixed result gives, as `unit ^
  // replacements_[unit]`: 0 for those that stay, and for those whose result
  // alone has been found to be a single code unit (those that stand alone,
  // and those that begin longer names, where none begins). The others that
  // stand alone or begin longer names are in `special_`.
  // Until the first is decoded, `replacements_` points to a shared table of
  // zeros, so that a converter costs no table of its own before it needs one.
  std::unique_ptr<char16_t[]> own_replacements_;
  const char16_t* replacements_;
  UnitSet special_;
  bool ascii_special_;
  std::unique_ptr<Place[], FreePlaces> decoded_places_;
  WideString decoded_values_;
  WideString pending_;
  std::size_t length_ = 0;  // code units walked or kept so far
};

}  // namespace fanjian
