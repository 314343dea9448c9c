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
    const std::size_t span = working - pos < 4 ? working - pos : 4;
    // The packed keys of the windows of 1..span characters and their lengths.
    PackedKey keys[5] = {};
    std::size_t bytes[5] = {};
    std::size_t valid = span;  // windows longer than this hold U+0000
    for (std::size_t n = 1; n <= span; ++n) {
      PackedForm form = pos + n - 1 < size ? code_page.UpperForm(text[pos + n - 1]) : kFiller;
      if (form == 0 && valid == span) valid = n - 1;
      const int length = FormLength(form);
      keys[n] = keys[n - 1] << (8 * length) | form;
      bytes[n] = bytes[n - 1] + static_cast<std::size_t>(length);
    }

    std::size_t matched = 0;
    int line = -1;
    for (std::size_t n = valid < span ? valid : span; n >= 2; --n) {
      line = index.FindPacked(keys[n]);
      if (line >= 0) {
        matched = n;
        break;
      }
    }
    if (matched == 0) {
      const char16_t unit = text[pos];
      if (unit >= kFirstSingle && unit <= kLastSingle) {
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
