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
  PackedForm form = 0;  // its upper-cased form, where known (never 0 else)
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
concept WalkInput = requires(Input& in, Writer& out, WalkChar& c, char16_t& next, LookSpan& span, std::size_t n) {
  // Gives a run of ASCII at the position to the writer (when no ASCII may
  // change) and steps past it.
  in.TakeAscii(out);
  // The character at the position; false when there is none yet.
  { in.Read(c) } -> std::same_as<bool>;
  // The code unit after the first of `c`; false when it has not come, or the
  // text ends before it.
  { in.ReadNext(c, next) } -> std::same_as<bool>;
  // Keeps the upper-cased form of the unit that ReadNext gave, where the
  // input can give it with that character.
  in.KeepNextForm(PackedForm{});
  // Whether the text ends where the input does.
  { in.AtEnd() } -> std::same_as<bool>;
  // The text for a look at the position; false when it needs more than has
  // come.
  { in.SpanHere(span) } -> std::same_as<bool>;
  in.Step(c);       // past the character read
  in.StepUnits(n);  // past the `n` code units of a match
};

// What the walk writes to, in the order of the text.
template <class Writer>
concept WalkWriter = requires(Writer& out, char16_t unit, char32_t code_point, const SpanMatch& match,
                              const WalkChar& c) {
  // The fixed result of `unit`: the value of its own name where it is looked
  // up alone and has one, else itself.
  out.Fixed(unit);
  // A surrogate pair that stays (given whole only by inputs of pairs).
  out.Pair(code_point);
  // A match's value.
  out.Matched(match);
  // A character that was looked at and matched nothing stays.
  out.Missed(c);
};

// Walks `in` to where it has no more (its end) or where more text must come
// first, writing every result to `out`.
template <class Input, WalkWriter Writer>
  requires WalkInput<Input, Writer>
void Walk(Input& input, Writer& out, const SpanLookups& lookups) {
  // A copy of the input that no write of the writer's can reach, so that
  // its position stays in registers while the results are written.
  Input in = input;
  const bool ascii_runs = !lookups.AsciiMayChange();
  WalkChar c;
  for (;;) {
    if (ascii_runs) in.TakeAscii(out);
    if (!in.Read(c)) break;
    if (lookups.AsksAt(c.unit)) {
      // A longer name may begin here where the filter says that one begins
      // with this unit and the next; at the text's end the look decides.
      bool look;
      char16_t next;
      if (in.ReadNext(c, next)) {
        const PackedForm first = c.form != 0 ? c.form : lookups.CodePage().UpperForm(c.unit);
        const PackedForm second = lookups.CodePage().UpperForm(next);
        in.KeepNextForm(second);  // for the next character's turn
        look = lookups.Index().MayBeginPair(first, second);
      } else if (in.AtEnd()) {
        look = true;
      } else {
        break;
      }
      if (look) {
        LookSpan span;
        if (!in.SpanHere(span)) break;
        const SpanMatch match = lookups.FindSpanAt(span.text, span.pos, span.working);
        if (match.characters > 0) {
          out.Matched(match);
          in.StepUnits(match.characters);
        } else {
          out.Missed(c);
          in.Step(c);
        }
        continue;
      }
    }
    if (c.pair) out.Pair(c.code_point);
    else out.Fixed(c.unit);
    in.Step(c);
  }
  input = in;
}

// UTF-16 text as the walk's input, each code unit on its own. With
// `at_end`, the text ends after `text` and `fillers` fillers follow it;
// every position is walked. Otherwise more text follows: a look is taken
// only where its span and the code unit after it lie inside `text`, so that
// the walk can be resumed on the rest with more text behind it.
class Utf16Input {
 public:
  Utf16Input(std::u16string_view text, bool at_end, std::size_t fillers)
      : text_(text), at_end_(at_end), working_(at_end ? text.size() + fillers : text.size()) {}

  std::size_t Position() const { return pos_; }

  template <class Writer>
  void TakeAscii(Writer& out) {
    if (pos_ < text_.size() && text_[pos_] < 0x80) pos_ += out.CopyAscii(text_.data() + pos_, text_.size() - pos_);
  }
  bool Read(WalkChar& c) const {
    if (pos_ >= text_.size()) return false;
    c.unit = text_[pos_];
    c.code_point = c.unit;
    return true;
  }
  bool ReadNext(const WalkChar&, char16_t& next) const {
    if (pos_ + 1 >= text_.size()) return false;
    next = text_[pos_ + 1];
    return true;
  }
  void KeepNextForm(PackedForm) {}
  bool AtEnd() const { return at_end_; }
  bool SpanHere(LookSpan& span) const {
    if (!at_end_ && text_.size() - pos_ <= kLongestSpan) return false;
    span = {text_, pos_, working_};
    return true;
  }
  void Step(const WalkChar&) { ++pos_; }
  // A match at the end may take fillers too.
  void StepUnits(std::size_t n) { pos_ = std::min(pos_ + n, text_.size()); }

 private:
  std::u16string_view text_;
  bool at_end_;
  std::size_t working_;
  std::size_t pos_ = 0;
};

}  // namespace fanjian
