// The code page from ICU's windows-936-2000, with its fallback mappings on
// (they are Windows' best-fit forms) and '?' as the default character.
#include "platform/posix/code_page_icu.h"
#include "platform/posix/icu_library.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <memory>
#include <stdexcept>

namespace fanjian::code_page_backend {
namespace {

constexpr char kConverterName[] = "windows-936-2000";
constexpr PackedForm kDefaultChar = '?';

struct ConverterCloser {
  void operator()(UConverter* converter) const { FANJIAN_ICU(ucnv_close)(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(bool fallbacks) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(FANJIAN_ICU(ucnv_open)(kConverterName, &status));
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("Cannot open the GBK converter: ") + FANJIAN_ICU(u_errorName)(status));
  }
  FANJIAN_ICU(ucnv_setFallback)(converter.get(), fallbacks);
  FANJIAN_ICU(ucnv_setSubstChars)(converter.get(), "?", 1, &status);
  return converter;
}

struct SetCloser {
  void operator()(USet* set) const { FANJIAN_ICU(uset_close)(set); }
};

// Marks the code units of the converter's set `which` (those it maps with
// fallbacks on, or only those that round-trip).
std::vector<bool> UnitsOf(const Converter& converter, UConverterUnicodeSet which) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<USet, SetCloser> set(FANJIAN_ICU(uset_openEmpty)());
  FANJIAN_ICU(ucnv_getUnicodeSet)(converter.get(), set.get(), which, &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("Cannot read the GBK character set: ") + FANJIAN_ICU(u_errorName)(status));
  }
  std::vector<bool> units(0x10000, false);
  const int32_t ranges = FANJIAN_ICU(uset_getItemCount)(set.get());
  for (int32_t i = 0; i < ranges; ++i) {
    UChar32 first = 0, last = 0;
    status = U_ZERO_ERROR;
    if (FANJIAN_ICU(uset_getItem)(set.get(), i, &first, &last, nullptr, 0, &status) != 0) continue;  // a string
    for (UChar32 u = first; u <= last && u < 0x10000; ++u) units[static_cast<std::size_t>(u)] = true;
  }
  return units;
}

// Encodes every code unit that the converter maps alone, in one codec call:
// the offsets tell which unit each output byte came from. Every other unit
// gets the default character: surrogates (alone they have no form; adjacent
// ones would pair up), units without a mapping, and units that ICU drops
// (default ignorables), where Windows writes the default character.
std::vector<PackedForm> EncodeEachUnit(const Converter& converter) {
  const std::vector<bool> mapped = UnitsOf(converter, UCNV_ROUNDTRIP_AND_FALLBACK_SET);
  std::vector<char16_t> units;
  units.reserve(0x10000);
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (mapped[u] && !U16_IS_SURROGATE(u)) units.push_back(static_cast<char16_t>(u));
  }
  const std::size_t capacity = units.size() * 4;
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  auto offsets = std::make_unique_for_overwrite<int32_t[]>(capacity);

  UErrorCode status = U_ZERO_ERROR;
  FANJIAN_ICU(ucnv_setFromUCallBack)(converter.get(), FANJIAN_ICU(UCNV_FROM_U_CALLBACK_SKIP), nullptr, nullptr, nullptr, &status);
  char* target = bytes.get();
  const UChar* source = units.data();
  FANJIAN_ICU(ucnv_fromUnicode)(converter.get(), &target, bytes.get() + capacity, &source, source + units.size(),
                   offsets.get(), true, &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("Cannot build the GBK forms: ") + FANJIAN_ICU(u_errorName)(status));
  }

  std::vector<PackedForm> forms(0x10000, 0);
  std::vector<unsigned char> lengths(0x10000, 0);
  for (std::ptrdiff_t i = 0; i < target - bytes.get(); ++i) {
    char16_t unit = units[static_cast<std::size_t>(offsets[i])];
    forms[unit] = static_cast<PackedForm>(forms[unit] << 8 | static_cast<unsigned char>(bytes[i]));
    if (lengths[unit] < 3) ++lengths[unit];
  }
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (lengths[u] == 0 || lengths[u] > 2) forms[u] = kDefaultChar;
  }
  return forms;
}

}  // namespace

namespace icu {

UnitForms EncodeEveryUnit() {
  // One pass with best-fit forms. The exact forms (those without fallbacks)
  // are the best-fit forms of the units that round-trip, which spares a
  // second pass.
  Converter converter = OpenConverter(true);
  UnitForms forms{EncodeEachUnit(converter), UnitsOf(converter, UCNV_ROUNDTRIP_SET)};
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (U16_IS_SURROGATE(u)) forms.exact[u] = false;
  }
  return forms;
}

std::vector<char32_t> UpperCaseOfEveryUnit() {
  std::vector<char32_t> upper(0x10000);
  for (char32_t u = 0; u < 0x10000; ++u) upper[u] = static_cast<char32_t>(FANJIAN_ICU(u_toupper)(static_cast<UChar32>(u)));
  return upper;
}

}  // namespace icu

std::array<bool, 256> LeadBytes() {
  std::array<bool, 256> lead{};
  for (int byte = 0x81; byte <= 0xFE; ++byte) lead[static_cast<std::size_t>(byte)] = true;
  return lead;
}

std::u16string Decode(std::string_view ansi) {
  if (ansi.empty()) return {};
  // A decoder per thread: ICU converters keep state and are not shared.
  thread_local Converter decoder = OpenConverter(true);
  // A byte gives at most one code unit in this code page.
  std::u16string wide(ansi.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = FANJIAN_ICU(ucnv_toUChars)(decoder.get(), wide.data(), static_cast<int32_t>(wide.size()),
                                 ansi.data(), static_cast<int32_t>(ansi.size()), &status);
  if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("Cannot decode GBK text: ") + FANJIAN_ICU(u_errorName)(status));
  }
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

}  // namespace fanjian::code_page_backend
