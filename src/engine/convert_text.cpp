#include "engine/convert_text.h"

#include "text/ascii_runs.h"
#include "engine/fixed_results.h"
#include "engine/walk.h"

namespace fanjian {
namespace {

// Writes the walk's results as ANSI text.
class AnsiWriter {
 public:
  using Cursor = FixedCursor<char>;

  AnsiWriter(const THashedStringList& table, AnsiString& out)
      : table_(table), lookups_(table.Lookups()), code_page_(lookups_.CodePage()), out_(out) {}

  Cursor Open() { return out_.Open(results_); }
  void Close(const Cursor& at) { out_.Close(at); }

  std::size_t CopyAscii(Cursor& at, const char16_t* from, std::size_t size) {
    out_.MakeRoom(at, size);
    const std::size_t ascii = CopyLeadingAscii(from, size, at.write);
    at.write += ascii;
    return ascii;
  }
  void Fixed(Cursor& at, char16_t unit) {
    if (at.TryFixed(unit)) [[likely]] return;
    Close(at);
    FixedTheLongWay(unit);
    at = Open();
  }
  void Pair(Cursor& at, char32_t code_point) {
    Form(at, HighSurrogateOf(code_point));
    Form(at, LowSurrogateOf(code_point));
  }
  void Matched(Cursor& at, const SpanMatch& match) {
    Close(at);
    const std::string_view value = table_.ValueAt(match.line, match.name_bytes);
    if (table_.Utf8Values()) {
      scratch_.clear();
      table_.AppendAnsiValue(scratch_, value);
      out_.Append(scratch_);
    } else {
      out_.Append(value);
    }
    at = Open();
  }
  void Missed(Cursor& at, const WalkChar& c) { Form(at, c.unit); }

 private:
  void Form(Cursor& at, char16_t unit) {
    const PackedForm form = code_page_.Form(unit);
    out_.MakeRoom(at, 2);
    if (form >= 0x100) {
      at.write[0] = static_cast<char>(form >> 8);
      at.write[1] = static_cast<char>(form & 0xFF);
      at.write += 2;
    } else {
      *at.write++ = static_cast<char>(form);
    }
  }
  // A result not known yet, a long one, or one that needs more room.
  [[gnu::noinline]] void FixedTheLongWay(char16_t unit) {
    out_.Append(results_.Of(unit, [&] {
      scratch_.clear();
      const SpanMatch match = lookups_.FixedMatch(unit);
      if (match.characters > 0) {
        table_.AppendAnsiValue(scratch_, table_.ValueAt(match.line, match.name_bytes));
      } else {
        code_page_.AppendForm(scratch_, unit);
      }
      return std::string_view(scratch_);
    }));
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
    Walk(Utf16Input(text, true, FillerCount(text.size())), writer, table.Lookups());
  }
  return result;
}

}  // namespace fanjian
