// The code page from Windows itself: code page 936 through
// WideCharToMultiByte with default flags (best-fit forms on, "?" as the
// default character) and MultiByteToWideChar, lead bytes from
// IsDBCSLeadByteEx. Fixed at 936 rather than the user's ANSI code page, so
// that a GBK table works on any Windows.
#include "platform/code_page_backend.h"

#include "platform/gbk_bytes.h"
#include "platform/unicode_facts.h"

#include <windows.h>

#include <stdexcept>

namespace fanjian::code_page_backend {
namespace {

constexpr UINT kCodePage = 936;

// Appends `ansi` decoded by MultiByteToWideChar to `wide`.
void DecodeRun(std::string_view ansi, std::u16string& wide) {
  // MultiByteToWideChar takes an int length: longer text goes in pieces that
  // never end between the two bytes of a character.
  constexpr std::size_t kPiece = 1 << 28;
  while (!ansi.empty()) {
    std::size_t end = std::min(ansi.size(), kPiece);
    if (end < ansi.size()) {
      std::size_t lead_run = 0;
      while (lead_run < end && ::IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(ansi[end - lead_run - 1]))) ++lead_run;
      if (lead_run % 2 == 1) --end;  // the piece would end with a lead byte
    }
    const int length = static_cast<int>(end);
    const int units = ::MultiByteToWideChar(kCodePage, 0, ansi.data(), length, nullptr, 0);
    if (units <= 0) throw std::runtime_error("Cannot decode GBK text");
    const std::size_t start = wide.size();
    wide.resize(start + static_cast<std::size_t>(units));
    ::MultiByteToWideChar(kCodePage, 0, ansi.data(), length, reinterpret_cast<wchar_t*>(wide.data() + start), units);
    ansi.remove_prefix(end);
  }
}

}  // namespace

UnitForms EncodeEveryUnit() {
  UnitForms forms{std::vector<PackedForm>(0x10000, '?'), std::vector<bool>(0x10000, false)};
  for (unsigned u = 0; u < 0x10000; ++u) {
    const wchar_t unit = static_cast<wchar_t>(u);
    char bytes[4] = {};
    const int length = ::WideCharToMultiByte(kCodePage, 0, &unit, 1, bytes, sizeof bytes, "?", nullptr);
    if (length < 1 || length > 2) continue;  // no form of one character: the default
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    forms.best_fit[u] = static_cast<PackedForm>(length == 1 ? first : first << 8 | second);

    wchar_t back[2] = {};
    forms.exact[u] = ::MultiByteToWideChar(kCodePage, 0, bytes, length, back, 2) == 1 && back[0] == unit;
  }
  return forms;
}

std::vector<char32_t> UpperCaseOfEveryUnit() {
  std::vector<wchar_t> units(0x10000);
  for (unsigned u = 0; u < 0x10000; ++u) units[u] = static_cast<wchar_t>(u);
  ::CharUpperBuffW(units.data(), static_cast<DWORD>(units.size()));
  std::vector<char32_t> upper(0x10000);
  for (unsigned u = 0; u < 0x10000; ++u) {
    // Adjacent surrogates in the list would be taken as pairs: they keep
    // their own value, and have no double-byte form anyway.
    upper[u] = platform::IsSurrogate(u) ? u : units[u];
  }
  return upper;
}

// Windows' own code page is asked at the first use: the build, on another
// system, cannot ask it.
const Tables* BuiltTables() { return nullptr; }

std::array<bool, 256> LeadBytes() {
  std::array<bool, 256> lead{};
  for (unsigned byte = 0; byte < 256; ++byte) lead[byte] = ::IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(byte));
  return lead;
}

std::u16string Decode(std::string_view ansi) {
  // A lead byte followed by a byte that cannot end a GBK character (or by
  // nothing) gives the default character, and the byte after it is decoded
  // on its own, as ICU does on Linux. MultiByteToWideChar would swallow that
  // byte: the text goes to it in runs that end after each such lead byte.
  static const std::array<bool, 256> lead = LeadBytes();
  std::u16string wide;
  wide.reserve(ansi.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < ansi.size();) {
    if (!lead[static_cast<unsigned char>(ansi[i])]) {
      ++i;
    } else if (i + 1 < ansi.size() && platform::IsGbkTrailByte(static_cast<unsigned char>(ansi[i + 1]))) {
      i += 2;
    } else {
      DecodeRun(ansi.substr(start, i + 1 - start), wide);
      start = ++i;
    }
  }
  DecodeRun(ansi.substr(start), wide);
  return wide;
}

}  // namespace fanjian::code_page_backend
