/*
 * Converts a whole text in one walk: WalkText moves along it and reports to the sink here, which
 * appends each result to one ANSI string in the order of the text.
 */
#include "engine/convert_text.h"

namespace fanjian {
namespace {

class AnsiSink {
 public:
  AnsiSink(std::u16string_view text, const THashedStringList& table, AnsiString& out)
      : text_(text), table_(table), code_page_(AnsiCodePage::Gbk()), out_(out) {}

  std::size_t TakeFixed(std::size_t pos, std::size_t end) {
    const UnitStarts& starts = table_.Starts();
    for (; pos < end; ++pos) {
      const char16_t unit = text_[pos];
      if (!starts.MayChange().Has(unit)) {
        code_page_.AppendForm(out_, unit);
      } else if (starts.NeedLook().Has(unit)) {
        // WalkText looks this one up next, together with the characters behind it.
        break;
      } else {  // it stands alone
        // The 2 is the name's length in bytes, as a single character with a name has a two-byte
        // form.
        table_.AppendAnsiValue(out_, table_.ValueAt(table_.Index().OnlyNameOf(code_page_.UpperForm(unit)), 2));
      }
    }
    return pos;
  }
  void Matched(std::size_t, const SpanMatch& match) {
    table_.AppendAnsiValue(out_, table_.ValueAt(match.line, match.name_bytes));
  }
  void Missed(std::size_t pos) { code_page_.AppendForm(out_, text_[pos]); }

 private:
  std::u16string_view text_;
  const THashedStringList& table_;
  const AnsiCodePage& code_page_;
  AnsiString& out_;
};

}  // namespace

AnsiString ConvertText(std::u16string_view text, const THashedStringList& table) {
  AnsiString result;
  result.reserve(text.size() * 2);
  AnsiSink sink(text, table, result);
  // A text of 5 units gets (4 - 5 % 4) % 4 = 3 fillers.
  WalkText(text, true, FillerCount(text.size()), table, sink);
  return result;
}

}  // namespace fanjian
