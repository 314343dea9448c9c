// The code page's tables finished from the backend's forms, upper case and
// lead bytes: by the build on Linux (make_code_page_forms.cpp), at the first
// use on Windows.
#include "platform/code_page_backend.h"

#include <stdexcept>

namespace fanjian::code_page_backend {
namespace {

constexpr PackedForm UpperSingleByte(PackedForm byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<PackedForm>(byte - 'a' + 'A') : byte;
}

}  // namespace

void BuildTables(const std::array<bool, 256>& lead_bytes, const UnitForms& units,
                 const std::vector<char32_t>& upper_case, Tables& tables) {
  tables.lead_bytes = lead_bytes;
  for (int byte = 0; byte < 0x80; ++byte) {
    // The packed forms and the upper-case table rely on it.
    if (lead_bytes[static_cast<std::size_t>(byte)]) throw std::runtime_error("The code page is not GBK");
  }
  auto& forms = tables.forms;
  for (char32_t u = 0; u < 0x10000; ++u) {
    // A two-byte form always begins with a lead byte; anything else would be
    // read back as two characters.
    const PackedForm form = units.best_fit[u];
    forms[u] = form >= 0x100 && !lead_bytes[form >> 8] ? PackedForm{'?'} : form;
  }
  auto has_exact_double = [&](char32_t u) { return u < 0x10000 && forms[u] >= 0x100 && units.exact[u]; };

  auto& upper_double = tables.upper_double;
  for (std::size_t i = 0; i < upper_double.size(); ++i) upper_double[i] = static_cast<PackedForm>(i + 0x8000);
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (!has_exact_double(u)) continue;
    const char32_t upper = upper_case[u];
    if (upper != u && has_exact_double(upper)) upper_double[forms[u] - 0x8000] = forms[upper];
  }
  for (char32_t u = 0; u < 0x10000; ++u) {
    const PackedForm form = forms[u];
    tables.upper_forms[u] = form < 0x100 ? UpperSingleByte(form) : upper_double[form - 0x8000];
  }
}

}  // namespace fanjian::code_page_backend
