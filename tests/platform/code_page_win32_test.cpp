// The code page on Windows: forms, decoding and lead bytes are Windows' own
// code page 936, called directly here (WideCharToMultiByte with default flags
// and "?" as the default character, MultiByteToWideChar, IsDBCSLeadByteEx).
#include "text/code_page.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace fanjian {
namespace {

std::u16string SystemDecode(const std::string& bytes) {
  std::wstring wide(bytes.size() + 1, L'\0');
  const int units = ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                          static_cast<int>(wide.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), static_cast<std::size_t>(units));
}

TEST(Win32CodePage, EveryFormIsTheSystemsOwn) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  for (unsigned u = 0; u < 0x10000; ++u) {
    const wchar_t unit = static_cast<wchar_t>(u);
    char bytes[4] = {};
    const int length = ::WideCharToMultiByte(936, 0, &unit, 1, bytes, sizeof bytes, "?", nullptr);
    ASSERT_TRUE(length == 1 || length == 2) << std::hex << u;
    const std::string form = code_page.Encode(std::u16string(1, static_cast<char16_t>(u)));
    ASSERT_EQ(form, std::string(bytes, static_cast<std::size_t>(length))) << std::hex << u;
  }
}

TEST(Win32CodePage, DecodingIsTheSystemsOwn) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  for (unsigned first = 0; first < 0x100; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(code_page.Decode(one), SystemDecode(one)) << std::hex << first;
    for (unsigned second = 0; first >= 0x81 && second < 0x100; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      // A byte that cannot end a GBK character is no part of the lead
      // byte's: the lead byte decodes alone, and so does the byte.
      const bool pair = (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE);
      const std::u16string expected =
          IsLeadByte(static_cast<unsigned char>(first)) && !pair
              ? SystemDecode(one) + SystemDecode(std::string(1, static_cast<char>(second)))
              : SystemDecode(two);
      ASSERT_EQ(code_page.Decode(two), expected) << std::hex << first << ' ' << second;
    }
  }
  const std::string text = "\xC7\xAC\xC2\xA1 abc\r\n\x81\x30\x81";
  EXPECT_EQ(code_page.Decode(text), SystemDecode("\xC7\xAC\xC2\xA1 abc\r\n\x81") + SystemDecode("\x30\x81"));
}

TEST(Win32CodePage, LeadBytesAreTheSystemsOwn) {
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(byte)), ::IsDBCSLeadByteEx(936, static_cast<BYTE>(byte)) != 0)
        << byte;
  }
}

TEST(Win32CodePage, FixedAt936WhateverTheUsersCodePage) {
  // The table is GBK by contract: a Western Windows (ANSI code page 1252)
  // still gives 乾 its GBK form. The test run says which code page the
  // system has this time.
  if (const char* expected = std::getenv("FANJIAN_EXPECT_ANSI_CODE_PAGE")) {
    EXPECT_EQ(std::to_string(::GetACP()), expected);
  }
  EXPECT_EQ(AnsiCodePage::Gbk().Encode(u"乾間"), "\xC7\xAC\xE9\x67");
  EXPECT_EQ(AnsiCodePage::Gbk().Decode("\xC7\xAC\xE9\x67"), u"乾間");
}

}  // namespace
}  // namespace fanjian
