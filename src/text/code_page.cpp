/*
 * Converts between UTF-16 and GBK and upper-cases GBK text, by flat tables except for decoding,
 * which goes to the backend. The constructor takes the build's tables where there are some and
 * otherwise makes its own, so tables_ is set before a method reads it.
 */
#include "text/code_page.h"

#include "platform/code_page_backend.h"


namespace fanjian {

// In the bytes 81 81 41, position 1 has a run of one and is a second byte; position 2 has a run of
// two, so 41 stands alone.
bool IsSecondByte(std::string_view text, std::size_t pos) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  std::size_t run = 0;
  while (run < pos && code_page.IsLeadByte(static_cast<unsigned char>(text[pos - run - 1]))) ++run;
  return run % 2 == 1;
}

AnsiCodePage::AnsiCodePage() : tables_(code_page_backend::BuiltTables()) {
  if (tables_) return;
  made_ = std::make_unique<code_page_backend::Tables>();
  code_page_backend::BuildTables(code_page_backend::LeadBytes(), code_page_backend::EncodeEveryUnit(),
                                 code_page_backend::UpperCaseOfEveryUnit(), *made_);
  tables_ = made_.get();
}

void AnsiCodePage::AppendForm(AnsiString& out, char16_t unit) const {
  PackedForm form = tables_->forms[unit];
  if (form >= 0x100) out.push_back(static_cast<char>(form >> 8));
  out.push_back(static_cast<char>(form & 0xFF));
}

AnsiString AnsiCodePage::Encode(std::u16string_view wide) const {
  AnsiString out;
  out.reserve(wide.size() * 2);
  for (char16_t unit : wide) AppendForm(out, unit);
  return out;
}

WideString AnsiCodePage::Decode(std::string_view ansi) const { return code_page_backend::Decode(ansi); }

void AnsiCodePage::UpperCase(char* text, std::size_t length) const {
  for (std::size_t i = 0; i < length;) {
    auto byte = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner and takes the other branch, which leaves it
    // unchanged.
    if (tables_->lead_bytes[byte] && i + 1 < length) {
      PackedForm upper = UpperDoubleByte(byte, static_cast<unsigned char>(text[i + 1]));
      text[i] = static_cast<char>(upper >> 8);
      text[i + 1] = static_cast<char>(upper & 0xFF);
      i += 2;
    } else {
      text[i] = static_cast<char>(UpperSingleByte(byte));
      i += 1;
    }
  }
}

}  // namespace fanjian
