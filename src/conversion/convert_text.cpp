/*
 * Converts a whole text to ANSI in a single walk. The walk reports matches and unmatched stretches
 * to a sink, which appends the bytes to the result in text order.
 */
#include "conversion/convert_text.h"

namespace fanjian {
namespace {

class AnsiSink {
 public:
  AnsiSink(std::u16string_view text, const THashedStringList& table, AnsiString& out)
      : text_(text), table_(table), code_page_(AnsiCodePage::User()), out_(out) {}

  void Matched(std::size_t, const WindowMatch& match) { out_.append(table_.ValueAt(match.line, match.name_bytes)); }
  void UnmatchedRun(std::size_t pos, std::size_t count) {
    for (char16_t unit : text_.substr(pos, count)) code_page_.AppendForm(out_, unit);
  }

 private:
  std::u16string_view text_;
  const THashedStringList& table_;
  const AnsiCodePage& code_page_;
  AnsiString& out_;
};

}  // namespace

AnsiString ConvertText(std::u16string_view text, const THashedStringList& table) {
  AnsiString result;
  // Two bytes a unit covers unmatched characters; longer table values may still make the string
  // grow.
  result.reserve(text.size() * 2);
  AnsiSink sink(text, table, result);
  WalkText(text, true, FillerCount(text.size()), table, sink);
  return result;
}

}  // namespace fanjian
