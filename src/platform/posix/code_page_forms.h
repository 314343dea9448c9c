// ICU's forms of every code unit and their upper case, and the code page's
// tables finished from them, computed by the build (make_code_page_forms.cpp
// writes code_page_forms_data.cpp) so that the program neither asks ICU for
// them nor makes its tables at each start.
#pragma once

#include "platform/code_page_backend.h"

#include <cstddef>
#include <cstdint>

namespace fanjian::code_page_forms {

using code_page_backend::PackedForm;

// The best-fit form of each code unit.
extern const PackedForm kBestFit[0x10000];
// Bit u % 64 of word u / 64: the form of unit u is its own.
extern const std::uint64_t kExact[0x10000 / 64];

// The code units whose simple upper case is another character.
struct UpperCase {
  char16_t unit;
  char32_t upper;
};
extern const UpperCase kUpperCases[];
extern const std::size_t kUpperCaseCount;

// The code page's finished tables (code_page_tables.cpp), which the program
// reads as they are.
extern const code_page_backend::Tables kTables;

}  // namespace fanjian::code_page_forms
