// Writes the tables of code_page_forms.h from ICU's windows-936-2000, and the
// code page's tables finished from them: the build runs it once, so that the
// programs need not compute them at start.
// Usage: make_code_page_forms OUT.cpp
#include "platform/posix/code_page_icu.h"

#include <unicode/uversion.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>

namespace {

using namespace fanjian;

void Write(std::ofstream& out) {
  const code_page_backend::UnitForms forms = code_page_backend::icu::EncodeEveryUnit();
  const std::vector<char32_t> upper = code_page_backend::icu::UpperCaseOfEveryUnit();

  out << "// Made by make_code_page_forms from ICU " << U_ICU_VERSION << "'s windows-936-2000. Do not edit.\n"
      << "#include \"platform/posix/code_page_forms.h\"\n\n"
      << "namespace fanjian::code_page_forms {\n\n"
      << "extern const PackedForm kBestFit[0x10000] = {";
  char number[32];
  for (std::size_t u = 0; u < 0x10000; ++u) {
    std::snprintf(number, sizeof number, "%#x,", static_cast<unsigned>(forms.best_fit[u]));
    out << (u % 16 == 0 ? "\n" : "") << number;
  }
  out << "\n};\n\nextern const std::uint64_t kExact[0x10000 / 64] = {";
  for (std::size_t word = 0; word < 0x10000 / 64; ++word) {
    unsigned long long bits = 0;
    for (std::size_t bit = 0; bit < 64; ++bit) bits |= static_cast<unsigned long long>(forms.exact[word * 64 + bit]) << bit;
    std::snprintf(number, sizeof number, "%#llx,", bits);
    out << (word % 8 == 0 ? "\n" : "") << number;
  }
  out << "\n};\n\nextern const UpperCase kUpperCases[] = {";
  std::size_t count = 0;
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (upper[u] == u) continue;
    std::snprintf(number, sizeof number, "%#x", static_cast<unsigned>(u));
    out << (count % 8 == 0 ? "\n" : "") << "{" << number << ", ";
    std::snprintf(number, sizeof number, "%#x", static_cast<unsigned>(upper[u]));
    out << number << "},";
    ++count;
  }
  out << "\n};\nextern const std::size_t kUpperCaseCount = " << count << ";\n\n";

  auto tables = std::make_unique<code_page_backend::Tables>();
  code_page_backend::BuildTables(code_page_backend::LeadBytes(), forms, upper, *tables);
  auto write_forms = [&](const auto& values) {
    out << "{{";
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::snprintf(number, sizeof number, "%#x,", static_cast<unsigned>(values[i]));
      out << (i % 16 == 0 ? "\n" : "") << number;
    }
    out << "\n}},\n";
  };
  out << "extern const code_page_backend::Tables kTables = {\n";
  write_forms(tables->lead_bytes);
  write_forms(tables->forms);
  write_forms(tables->upper_forms);
  write_forms(tables->upper_double);
  out << "};\n\n}  // namespace fanjian::code_page_forms\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: make_code_page_forms OUT.cpp\n", stderr);
    return 2;
  }
  try {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    Write(out);
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_code_page_forms: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_code_page_forms: %s\n", error.what());
    return 1;
  }
  return 0;
}
