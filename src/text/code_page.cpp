#include "text/code_page.h"

#include "platform/code_page_backend.h"

#include <stdexcept>

namespace fanjian {

bool IsSecondByte(std::string_view text, std::size_t pos) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  std::size_t run = 0;
  while (run < pos && code_page.IsLeadByte(static_cast<unsigned char>(text[pos - run - 1]))) ++run;
  return run % 2 == 1;
}

AnsiCodePage::AnsiCodePage() {
  lead_bytes_ = code_page_backend::LeadBytes();
  for (int byte = 0; byte < 0x80; ++byte) {
    // The packed forms and the upper-case table rely on it.
    if (lead_bytes_[static_cast<std::size_t>(byte)]) throw std::runtime_error("The code page is not GBK");
  }

  const code_page_backend::UnitForms units = code_page_backend::EncodeEveryUnit();
  const std::vector<char32_t> upper_case = code_page_backend::UpperCaseOfEveryUnit();
  for (char32_t u = 0; u < 0x10000; ++u) {
    // A two-byte form always begins with a lead byte; anything else would be
    // read back as two characters.
    const PackedForm form = units.best_fit[u];
    forms_[u] = form >= 0x100 && !lead_bytes_[form >> 8] ? PackedForm{'?'} : form;
  }
  auto has_exact_double = [&](char32_t u) { return u < 0x10000 && forms_[u] >= 0x100 && units.exact[u]; };

  for (std::size_t i = 0; i < upper_double_.size(); ++i) {
    upper_double_[i] = static_cast<PackedForm>(i + 0x8000);
  }
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (!has_exact_double(u)) continue;
    const char32_t upper = upper_case[u];
    if (upper != u && has_exact_double(upper)) upper_double_[forms_[u] - 0x8000] = forms_[upper];
  }
  for (char32_t u = 0; u < 0x10000; ++u) {
    PackedForm form = forms_[u];
    if (form < 0x100) {
      form = UpperSingleByte(static_cast<unsigned char>(form));
    } else {
      form = UpperDoubleByte(form >> 8, form & 0xFF);
    }
    upper_forms_[u] = form;
  }
}

void AnsiCodePage::AppendForm(AnsiString& out, char16_t unit) const {
  PackedForm form = forms_[unit];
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
    if (lead_bytes_[byte] && i + 1 < length) {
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
