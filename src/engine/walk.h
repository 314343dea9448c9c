// The greedy walk, once for every input and output.
//
// At each position the four-, three- and two-character spans are looked up
// in that order, then the character alone when it lies in U+4E02..U+9FA5. The
// first one found is replaced by the table's value and the walk goes on behind
// it. The text is padded with '@' to a multiple of four characters; spans
// that reach past the padding are not looked up, and the padding itself never
// reaches the result (tests/support/plain_model.h says the same plainly).
//
// Most code units need no look: they begin no name longer than themselves
// (UnitStarts), or the pair filter says that none begins with them and the
// unit after them. Their result is fixed: the value of their own name, or
// themselves. The walk hands those to the writer as Fixed, and looks up the
// spans only at the others (SpanLookups::FindSpanAt).
//
// The input says where the code units come from (UTF-16 text, or UTF-8 bytes
// decoded on the way) and how far the walk may go before more text must come;
// the writer says how a result is written (ANSI, UTF-16, UTF-8). Both are
// template parameters, so that a code unit costs no virtual call.
#pragma once

#include "engine/span_lookups.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace fanjian {

// How many fillers follow a text of `length` code units.
constexpr std::size_t FillerCount(std::size_t length) { return (4 - length % 4) % 4; }

// The longest span; a look needs it and the code unit after it.
inline constexpr std::size_t kLongestSpan = 4;

// A character as the walk meets it: one code unit, or a surrogate pair where
// the input gives pairs whole (UTF-8).
struct WalkChar {
  char16_t unit = 0;  // its first code unit
  char32_t code_point = 0;
  bool pair = false;
};

// The text from the walk's position on, for a look: `text[pos]` is the
// position, and the text goes on to `working` with its fillers.
struct LookSpan {
  std::u16string_view text;
  std::size_t pos = 0;
  std::size_t working = 0;
};

// Where the walk's code units come from.
template <class Input, class Writer>
concept WalkInput = requires(Input& in, Writer& out, typename Writer::Cursor& at, WalkChar& c, char16_t& next,
                             LookSpan& span, std::size_t n) {
  // Gives the run of ASCII that begins at the position to the writer (when
  // no ASCII may change) and steps past it.
  in.TakeAscii(out, at);
  // The character at the position; false when there is none yet.
  { in.Read(c) } -> std::same_as<bool>;
  // The code unit after the first of `c`; false when it has not come, or the
  // text ends before it.
  { in.ReadNext(c, next) } -> std::same_as<bool>;
  // Whether the text ends where the input does.
  { in.AtEnd() } -> std::same_as<bool>;
  // The text for a look at the position; false when it needs more than has
  // come.
  { in.SpanHere(span) } -> std::same_as<bool>;
  in.Step(c);       // past the character read
  in.StepUnits(n);  // past the `n` code units of a match
};

// What the walk writes to, in the order of the text. While it walks, it
// holds the writer's cursor (where the results go, fixed_results.h) in
// locals and hands it to each write; it gives it back when it stops.
template <class Writer>
concept WalkWriter = requires(Writer& out, typename Writer::Cursor& at, char16_t unit, char32_t code_point,
                              const SpanMatch& match, const WalkChar& c) {
  { out.Open() } -> std::same_as<typename Writer::Cursor>;
  out.Close(at);
  // The fixed result of `unit`: the value of its own name where it is looked
  // up alone and has one, else itself.
  out.Fixed(at, unit);
  // A surrogate pair that stays (given whole only by inputs of pairs).
  out.Pair(at, code_point);
  // A match's value.
  out.Matched(at, match);
  // A character that was looked at and matched nothing stays.
  out.Missed(at, c);
};

// Walks `in` to where it has no more (its end) or where more text must come
// first, writing every result to `out`, and gives the input as it is there.
template <class Input, WalkWriter Writer>
  requires WalkInput<Input, Writer>
Input Walk(Input in, Writer& out, const SpanLookups& lookups) {
  // The input (a copy), the writer's cursor and what the walk asks of the
  // table are locals that no write of the writer's can reach, so that they
  // stay in registers while the results are written.
  typename Writer::Cursor at = out.Open();
  const bool ascii_runs = !lookups.AsciiMayChange();
  const UnitSet& asks = lookups.Starts().Asks();
  const AnsiCodePage& code_page = lookups.CodePage();
  const NameIndex& index = lookups.Index();
  WalkChar c;
  try {
    for (;;) {
      // A run of the characters whose result is fixed: most of a text. Where
      // a longer name may begin (the filter says that one begins with this
      // unit and the next; at the text's end, the look decides), the run
      // ends.
      for (;;) {
        if (!in.Read(c)) goto done;
        if (c.unit < 0x80 && ascii_runs) {
          in.TakeAscii(out, at);
          continue;
        }
        if (asks.Has(c.unit)) {
          char16_t next;
          if (!in.ReadNext(c, next)) {
            if (in.AtEnd()) break;
            goto done;  // more text must come first
          }
          if (index.MayBeginPair(code_page.UpperForm(c.unit), code_page.UpperForm(next))) break;
        }
        if (c.pair) out.Pair(at, c.code_point);
        else out.Fixed(at, c.unit);
        in.Step(c);
      }
      // The look.
      LookSpan span;
      if (!in.SpanHere(span)) break;
      const SpanMatch match = lookups.FindSpanAt(span.text, span.pos, span.working);
      if (match.characters > 0) {
        out.Matched(at, match);
        in.StepUnits(match.characters);
      } else {
        out.Missed(at, c);
        in.Step(c);
      }
    }
  done:;
  } catch (...) {
    out.Close(at);  // what was written before stays
    throw;
  }
  out.Close(at);
  return in;
}

// UTF-16 text as the walk's input, each code unit on its own. With
// `at_end`, the text ends after `text` and `fillers` fillers follow it;
// every position is walked. Otherwise more text follows: a look is taken
// only where its span and the code unit after it lie inside `text`, so that
// the walk can be resumed on the rest with more text behind it.
class Utf16Input {
 public:
  Utf16Input(std::u16string_view text, bool at_end, std::size_t fillers)
      : begin_(text.data()),
        at_(text.data()),
        end_(text.data() + text.size()),
        at_end_(at_end),
        working_(at_end ? text.size() + fillers : text.size()) {}

  std::size_t Position() const { return static_cast<std::size_t>(at_ - begin_); }

  template <class Writer>
  void TakeAscii(Writer& out, typename Writer::Cursor& at) {
    at_ += out.CopyAscii(at, at_, static_cast<std::size_t>(end_ - at_));
  }
  bool Read(WalkChar& c) const {
    if (at_ == end_) return false;
    c.unit = *at_;
    c.code_point = c.unit;
    return true;
  }
  bool ReadNext(const WalkChar&, char16_t& next) const {
    if (end_ - at_ < 2) return false;
    next = at_[1];
    return true;
  }
  bool AtEnd() const { return at_end_; }
  bool SpanHere(LookSpan& span) const {
    if (!at_end_ && static_cast<std::size_t>(end_ - at_) <= kLongestSpan) return false;
    span = {std::u16string_view(begin_, static_cast<std::size_t>(end_ - begin_)), Position(), working_};
    return true;
  }
  void Step(const WalkChar&) { ++at_; }
  // A match at the end may take fillers too.
  void StepUnits(std::size_t n) { at_ += std::min(n, static_cast<std::size_t>(end_ - at_)); }

 private:
  // Pointers rather than a position, so that the walk keeps two registers
  // where it would keep three.
  const char16_t* begin_;
  const char16_t* at_;
  const char16_t* end_;
  bool at_end_;
  std::size_t working_;
};

}  // namespace fanjian
