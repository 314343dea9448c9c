// Where code page 936's conversions come from: ICU's windows-936-2000 on
// Linux (posix/code_page_icu.cpp; the forms and upper case come from the
// tables that the build computes with it, posix/code_page_built.cpp),
// Windows' own code page 936 on Windows (windows/code_page_win32.cpp).
// The code page (text/code_page.cpp) takes the tables finished from them
// (code_page_tables.cpp): on Linux by the build, on Windows once, at its
// first use.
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

// The code page's finished tables, as the program looks them up.
struct Tables {
  std::array<bool, 256> lead_bytes;
  // Each code unit's form, best fit, '?' where it has none of its own length.
  std::array<PackedForm, 0x10000> forms;
  // The same, upper-cased as the table's names are.
  std::array<PackedForm, 0x10000> upper_forms;
  // The upper case of every double-byte sequence, by (lead - 0x80, trail).
  std::array<PackedForm, 0x8000> upper_double;
};

// Finishes the tables from what the backend gives. Throws
// std::runtime_error where a byte below 0x80 would be a lead byte, on which
// the packed forms rely.
void BuildTables(const std::array<bool, 256>& lead_bytes, const UnitForms& units,
                 const std::vector<char32_t>& upper_case, Tables& tables);

// The tables as the build finished them (Linux: code_page_built.cpp), or
// nothing where the code page finishes them at its first use (Windows,
// from the system's own code page).
const Tables* BuiltTables();

}  // namespace fanjian::code_page_backend
