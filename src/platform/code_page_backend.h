// Where code page 936's conversions come from: ICU's windows-936-2000 on
// Linux (posix/code_page_icu.cpp; the forms and upper case come from the
// tables that the build computes with it, posix/code_page_built.cpp),
// Windows' own code page 936 on Windows (windows/code_page_win32.cpp).
// The code page (text/code_page.cpp) builds its tables from them,
// once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian::code_page_backend {

// A code unit's form packed into 16 bits: below 0x100 one byte, otherwise
// two bytes, the high one first.
using PackedForm = std::uint16_t;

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
std::u16string Decode(std::string_view ansi);

}  // namespace fanjian::code_page_backend
