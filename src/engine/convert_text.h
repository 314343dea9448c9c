// The conversion pass: a greedy longest-match walk over wide text.
//
// At each position the four-, three- and two-character spans are looked up
// in that order, then the character alone when it lies in U+4E02..U+9FA5. The
// first one found is replaced by the table's value and the walk goes on behind
// it. The text is padded with '@' to a multiple of four characters; spans
// that reach past the padding are not looked up, and the padding itself never
// reaches the result.
//
// The words the engine's speed-ups use:
// - span: the one to four characters from a position that the walk looks up
//   as one name.
// - stands alone: a character that begins no name longer than itself, so
//   that its result is the same wherever the walk meets it (unit_starts.h).
// - fixed result: that result: the value of the character's own name, or the
//   character itself when it begins no name at all. Runs of such characters
//   are given at once, without a look into the table.
// - pair filter: the index's filter of the first two characters of names
//   (NameIndex::MayBeginPair); where it says no, a character that begins
//   longer names gives its result alone there.
// - sink: what a walk reports to (WalkSink below): it gives the fixed
//   results (TakeFixed), a match's value (Matched) and a character that
//   matched nothing (Missed), each converter in its own form (ANSI text for
//   ConvertText, UTF-16 for UnicodeConverter, UTF-8 for the stream pass).
#pragma once

#include "text/code_page.h"
#include "engine/hashed_string_list.h"
#include "engine/unit_starts.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace fanjian {

inline constexpr char16_t kFiller = u'@';

// How many fillers follow a text of `length` code units.
constexpr std::size_t FillerCount(std::size_t length) { return (4 - length % 4) % 4; }

// What a walk reports, in the order of the text.
template <class Sink>
concept WalkSink = requires(Sink& sink, std::size_t pos, std::size_t end, const SpanMatch& match) {
  // Gives the results of the characters from text[pos] on whose results are
  // fixed (UnitStarts), up to `end` or a character that needs a closer look;
  // gives where it stopped. It may also give the result of such a character
  // where the index's filter says that no longer name begins there (its
  // result alone, as FindSpanAt would find it).
  { sink.TakeFixed(pos, end) } -> std::same_as<std::size_t>;
  // text[pos, pos + match.characters) matched match.line.
  sink.Matched(pos, match);
  // text[pos], a character that needed a closer look, matched nothing.
  sink.Missed(pos);
};

// The longest span that the walk finds at `text[pos]`, a character that
// needs a closer look; none (0 characters) when it matches nothing. The text
// goes on to `working` (its fillers included, where it ends after `text`).
inline SpanMatch FindSpanAt(std::u16string_view text, std::size_t pos, std::size_t working,
                                const AnsiCodePage& code_page, const NameIndex& index) {
  const std::size_t size = text.size();
  const char16_t first = text[pos];
  const PackedForm first_form = code_page.UpperForm(first);
  // Most names that begin here are longer than the text has: where none
  // begins with this character and the next, only the character alone is
  // looked up.
  PackedForm second_form = 0;
  if (pos + 1 < size) second_form = code_page.UpperForm(text[pos + 1]);
  else if (pos + 1 < working) second_form = kFiller;
  if (!index.MayBeginPair(first_form, second_form)) {
    return MayMatchAlone(first) ? index.FindAlone(first_form) : SpanMatch{};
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
    forms[n - 1] = code_page.UpperForm(text[at]);
    if (forms[n - 1] == 0) break;  // names hold no zero byte
    if (!(IsHighSurrogate(text[at]) && at + 1 < size && IsLowSurrogate(text[at + 1]))) allowed |= 1u << (n - 1);
  }
  if (!MayMatchAlone(first)) allowed &= ~1u;
  return index.FindLongest(forms, allowed);
}

// Walks `text`: leaves the characters whose results are fixed to `sink` and
// looks the spans up at the others. With `at_end`, the text ends after
// `text` and `fillers` fillers follow it; every position is walked. Otherwise
// more text follows: only positions whose four-character span and the code
// unit after it lie inside `text` are walked, so that the walk can be resumed
// on the rest with more text behind it. Gives the position reached.
//
// A surrogate pair is never split: a match never begins at a low surrogate,
// and a span never ends between the halves of a pair. Every character of
// the range of single-character names has a two-byte form in the code page,
// so a character whose form begins no name never matches alone either; one
// whose form begins only the name of itself matches nothing longer.
template <WalkSink Sink>
std::size_t WalkText(std::u16string_view text, bool at_end, std::size_t fillers,
                     const THashedStringList& table, Sink& sink) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  const NameIndex& index = table.Index();
  const std::size_t size = text.size();
  const std::size_t working = at_end ? size + fillers : size;
  const std::size_t stop = at_end ? size : (size >= 4 ? size - 4 : 0);

  std::size_t pos = 0;
  for (;;) {
    pos = sink.TakeFixed(pos, stop);
    if (pos >= stop) break;
    const SpanMatch match = FindSpanAt(text, pos, working, code_page, index);
    if (match.characters > 0) {
      sink.Matched(pos, match);
      pos += match.characters;
    } else {
      sink.Missed(pos);
      ++pos;
    }
  }
  return pos;
}

// The converted text as ANSI text: the stored value of each match and the
// ANSI form of every other character.
AnsiString ConvertText(std::u16string_view text, const THashedStringList& table);

}  // namespace fanjian
