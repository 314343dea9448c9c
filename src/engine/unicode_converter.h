// The conversion that the window's Ctrl+T and the command-line converter run.
//
// Unlike `ConvertText`, it keeps Unicode: each match gives its value decoded
// from GBK, and every other character keeps its own code units, so a
// character without a GBK form (ö, an emoji) survives the conversion. It is
// the one walk (walk.h) over UTF-16 text with a writer of UTF-16.
#pragma once

#include "text/code_page.h"
#include "engine/decoded_values.h"
#include "engine/fixed_results.h"
#include "engine/hashed_string_list.h"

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

 private:
  class Writer;

  // Walks `text` as Utf16Input does (walk.h) and gives the position reached.
  std::size_t Walk(std::u16string_view text, bool at_end, std::size_t fillers, WideString& out);

  const THashedStringList& table_;
  DecodedValues values_;
  FixedResults<char16_t> results_;
  WideString pending_;
  std::size_t length_ = 0;  // code units walked or kept so far
};

}  // namespace fanjian
