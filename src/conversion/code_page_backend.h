// Where the code page's conversions come from: ICU's windows-936-2000 on
// Linux (code_page_icu.cpp; the forms and upper case come from the tables
// that the build computes with it, code_page_built.cpp), Windows' own code
// page 936 on Windows (platform/windows/code_page_win32.cpp, beside the
// other Windows calls).
// code_page.cpp builds the program's tables from them, once.
#pragma once

#include "conversion/code_page.h"

#include <array>
#include <vector>

namespace fanjian::code_page_backend {

struct UnitForms {
  // Each of the 65,536 code units encoded alone: best-fit forms on, '?' as
  // the default character.
  std::vector<PackedForm> best_fit;
  // True where that form is the unit's own: it decodes back to the unit.
  std::vector<bool> exact;
};
UnitForms EncodeEveryUnit();

// The simple upper case of every code unit, as the host's casing has it;
// a unit without one maps to itself.
std::vector<char32_t> UpperCaseOfEveryUnit();

// The bytes that begin a double-byte character.
std::array<bool, 256> LeadBytes();

// Decodes the whole string at once; undecodable bytes become what the
// backend gives for them.
WideString Decode(std::string_view ansi);

}  // namespace fanjian::code_page_backend
