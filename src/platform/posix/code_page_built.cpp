// The code page's forms, upper case and finished tables on Linux, from the
// tables that the build made with ICU (code_page_forms.h).
#include "platform/code_page_backend.h"
#include "platform/posix/code_page_forms.h"

namespace fanjian::code_page_backend {

UnitForms EncodeEveryUnit() {
  UnitForms forms{std::vector<PackedForm>(std::begin(code_page_forms::kBestFit), std::end(code_page_forms::kBestFit)),
                  std::vector<bool>(0x10000)};
  for (std::size_t u = 0; u < 0x10000; ++u) forms.exact[u] = (code_page_forms::kExact[u / 64] >> (u % 64)) & 1;
  return forms;
}

std::vector<char32_t> UpperCaseOfEveryUnit() {
  std::vector<char32_t> upper(0x10000);
  for (char32_t u = 0; u < 0x10000; ++u) upper[u] = u;
  for (std::size_t i = 0; i < code_page_forms::kUpperCaseCount; ++i) {
    upper[code_page_forms::kUpperCases[i].unit] = code_page_forms::kUpperCases[i].upper;
  }
  return upper;
}

const Tables* BuiltTables() { return &code_page_forms::kTables; }

}  // namespace fanjian::code_page_backend
