// The conversion pass: a greedy longest-match walk over wide text.
//
// At each position the four-, three- and two-character windows are looked up
// in that order, then the character alone when it lies in U+4E02..U+9FA5. The
// first one found is replaced by the table's value and the walk goes on behind
// it. The text is padded with '@' to a multiple of four characters; windows
// that reach past the padding are not looked up, and the padding itself never
// reaches the result.
#pragma once

#include "conversion/code_page.h"
#include "conversion/hashed_string_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fanjian {

inline constexpr char16_t kFiller = u'@';
inline constexpr char16_t kFirstSingle = 0x4E02;
inline constexpr char16_t kLastSingle = 0x9FA5;

// How many fillers follow a text of `length` code units.
constexpr std::size_t FillerCount(std::size_t length) { return (4 - length % 4) % 4; }

// Walks `text` and reports each step to `sink`:
//   sink.Matched(pos, length, line, key_bytes): text[pos, pos + length) matched
//     line `line` of the table, whose name is `key_bytes` long;
//   sink.Unmatched(pos): text[pos] stays as it is.
// With `at_end`, the text ends after `text` and `fillers` fillers follow it;
// every position is walked. Otherwise more text follows: only positions whose
// four-character window lies inside `text` are walked, so that the walk can be
// resumed on the rest with more text behind it. Gives the position reached.
template <class Sink>
std::size_t WalkText(std::u16string_view text, bool at_end, std::size_t fillers,
                     const THashedStringList& table, Sink& sink) {
  const AnsiCodePage& code_page = AnsiCodePage::User();
  const NameIndex& index = table.Index();
  const std::size_t size = text.size();
  const std::size_t working = at_end ? size + fillers : size;
  const std::size_t stop = at_end ? size : (size >= 3 ? size - 3 : 0);

  std::size_t pos = 0;
  while (pos < stop) {
    // Most characters begin no name: each of their windows begins with their
    // form's bytes. They stay as they are, without forming the windows' keys.
    const char16_t first = text[pos];
    const PackedForm first_form = code_page.UpperForm(first);
    if (!index.MayBeginWith(first_form) &&
        !(first_form < 0x100 && first >= kFirstSingle && first <= kLastSingle)) {
      sink.Unmatched(pos);
      ++pos;
      continue;
    }

    const std::size_t span = working - pos < 4 ? working - pos : 4;
    // The packed keys of the windows of 1..span characters and their lengths.
    PackedKey keys[5] = {};
    std::size_t bytes[5] = {};
    // All four are formed (fillers past the end), so that the loop unrolls;
    // windows longer than `span` are never looked up.
    std::size_t valid = span;  // windows longer than this hold U+0000
    for (std::size_t n = 1; n <= 4; ++n) {
      const PackedForm form = pos + n - 1 < size ? code_page.UpperForm(text[pos + n - 1]) : kFiller;
      if (form == 0 && valid > n - 1) valid = n - 1;
      const unsigned length = form < 0x100 ? 1 : 2;
      keys[n] = keys[n - 1] << (8 * length) | form;
      bytes[n] = bytes[n - 1] + length;
    }

    // Every window's key begins with the same two bytes (the first character's
    // form, or its single byte and the next one's first), and its first byte
    // is not zero: only the lengths that some name of those first two bytes
    // has can be found.
    const PackedKey first_two = span >= 2 ? keys[2] >> (8 * (bytes[2] - 2)) : keys[1];
    const unsigned lengths = index.LengthsStartingWith(static_cast<std::uint16_t>(first_two));
    auto may_hold = [&](std::size_t n) { return bytes[n] < 2 || (lengths >> (bytes[n] - 2) & 1) != 0; };

    std::size_t matched = 0;
    int line = -1;
    for (std::size_t n = valid < span ? valid : span; n >= 2; --n) {
      if (!may_hold(n)) continue;
      line = index.FindPacked(keys[n]);
      if (line >= 0) {
        matched = n;
        break;
      }
    }
    if (matched == 0) {
      const char16_t unit = text[pos];
      if (unit >= kFirstSingle && unit <= kLastSingle && may_hold(1)) {
        line = index.FindPacked(keys[1]);
        if (line >= 0) matched = 1;
      }
    }
    if (matched > 0) {
      sink.Matched(pos, matched, line, bytes[matched]);
      pos += matched;
    } else {
      sink.Unmatched(pos);
      ++pos;
    }
  }
  return pos;
}

// The converted text as ANSI text: the stored value of each match and the
// ANSI form of every other character.
AnsiString ConvertText(std::u16string_view text, const THashedStringList& table);

}  // namespace fanjian
