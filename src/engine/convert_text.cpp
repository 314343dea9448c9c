#include "engine/convert_text.h"

#include "text/ascii_runs.h"
#include "engine/fixed_results.h"
#include "engine/walk.h"

namespace fanjian {
namespace {

// Writes the walk's results as ANSI text.
class AnsiWriter {
 public:
  AnsiWriter(const THashedStringList& table, AnsiString& out)
      : table_(table), lookups_(table.Lookups()), code_page_(lookups_.CodePage()), out_(out) {}

  std::size_t CopyAscii(const char16_t* from, std::size_t size) {
    const std::size_t ascii = CopyLeadingAscii(from, size, out_.Room(size));
    out_.Wrote(ascii);
    return ascii;
  }
  void Fixed(char16_t unit) {
    if (!lookups_.MayChange(unit)) return Form(unit);
    const auto* entry = results_.Find(unit);
    if (entry == nullptr) entry = &Learn(unit);
    const std::size_t length = FixedResults<char>::Length(*entry);
    if (length <= FixedResults<char>::kShort) {
      out_.Wrote(FixedResults<char>::WriteShort(*entry, out_.Room(FixedResults<char>::kShort)));
    } else {
      out_.Append(results_.Long(*entry));
    }
  }
  void Pair(char32_t code_point) {
    Form(HighSurrogateOf(code_point));
    Form(LowSurrogateOf(code_point));
  }
  void Matched(const SpanMatch& match) { AppendValue(match); }
  void Missed(const WalkChar& c) { Form(c.unit); }

 private:
  void Form(char16_t unit) {
    const PackedForm form = code_page_.Form(unit);
    char* to = out_.Room(2);
    if (form >= 0x100) {
      to[0] = static_cast<char>(form >> 8);
      to[1] = static_cast<char>(form & 0xFF);
      out_.Wrote(2);
    } else {
      to[0] = static_cast<char>(form);
      out_.Wrote(1);
    }
  }
  void AppendValue(const SpanMatch& match) {
    const std::string_view value = table_.ValueAt(match.line, match.name_bytes);
    if (!table_.Utf8Values()) return out_.Append(value);
    scratch_.clear();
    table_.AppendAnsiValue(scratch_, value);
    out_.Append(scratch_);
  }
  const FixedResults<char>::Entry& Learn(char16_t unit) {
    scratch_.clear();
    const SpanMatch match = lookups_.FindAlone(unit);
    if (match.characters > 0) {
      table_.AppendAnsiValue(scratch_, table_.ValueAt(match.line, match.name_bytes));
    } else {
      code_page_.AppendForm(scratch_, unit);
    }
    return results_.Learn(unit, scratch_);
  }

  const THashedStringList& table_;
  const SpanLookups& lookups_;
  const AnsiCodePage& code_page_;
  GrowingOutput<AnsiString> out_;
  FixedResults<char> results_;
  AnsiString scratch_;
};

}  // namespace

AnsiString ConvertText(std::u16string_view text, const THashedStringList& table) {
  AnsiString result;
  result.reserve(text.size() * 2);
  {
    AnsiWriter writer(table, result);
    Utf16Input input(text, true, FillerCount(text.size()));
    Walk(input, writer, table.Lookups());
  }
  return result;
}

}  // namespace fanjian
