#include "text/code_page.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fanjian {
namespace {

using testing::Gbk;

struct FormCase {
  char16_t unit;
  std::string form;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << "U+" << std::hex << static_cast<int>(c.unit); }

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, EncodesTheUnitAlone) {
  EXPECT_EQ(AnsiCodePage::Gbk().Encode(std::u16string(1, GetParam().unit)), GetParam().form)
      << std::hex << static_cast<int>(GetParam().unit);
}

// Forms on which ICU's windows-936-2000 (Linux) and Windows' code page 936
// agree; each backend's own forms are checked against it in
// code_page_icu_test.cpp and code_page_win32_test.cpp.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormTest,
    ::testing::Values(FormCase{u'A', "A"}, FormCase{u'z', "z"}, FormCase{u'?', "?"}, FormCase{u'=', "="},
                      FormCase{u'\r', "\r"}, FormCase{u'\0', std::string(1, '\0')},
                      FormCase{u'乾', "\xC7\xAC"}, FormCase{u'淺', "\x9C\x5C"}, FormCase{u'中', "\xD6\xD0"},
                      FormCase{u'間', "\xE9\x67"}, FormCase{u'髮', "\xF3\x8C"},
                      FormCase{u'！', "\xA3\xA1"}, FormCase{u'Ａ', "\xA3\xC1"}, FormCase{u'ｚ', "\xA3\xFA"},
                      FormCase{0x20AC, "\x80"}, FormCase{u'é', "\xA8\xA6"}, FormCase{u'¤', "\xA1\xE8"},
                      FormCase{u'ö', "?"},       // no form in GBK
                      FormCase{0x00A0, "?"},     // no-break space
                      FormCase{0xD83D, "?"},     // half of an emoji
                      FormCase{0xDE00, "?"},
                      FormCase{0x200B, "?"},     // ICU drops it; Windows writes '?'
                      FormCase{0xFEFF, "?"}));

TEST(CodePage, LeadBytesAreThoseOfGbk) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(byte)), byte >= 0x81 && byte <= 0xFE) << byte;
  }
}

TEST(CodePage, DecodesWholeStrings) {
  const AnsiCodePage& cp = AnsiCodePage::Gbk();
  EXPECT_EQ(cp.Decode(Gbk("乾隆年間 abc")), u"乾隆年間 abc");
  EXPECT_EQ(cp.Decode("\x80"), u"\u20AC");
  EXPECT_EQ(cp.Decode(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(cp.Decode(""), u"");
}

TEST(CodePage, UpperCasesWithoutChangingTheLength) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abz-AZ09", "ABZ-AZ09"},
      {Gbk("ａｚ乾α"), Gbk("ＡＺ乾Α")},
      {Gbk("ж"), Gbk("Ж")},
      {Gbk("乾") + "\x81", Gbk("乾") + "\x81"},  // a lone lead byte at the end stays
      {"\x81" "a", "\x81" "a"},                  // 'a' as a second byte is no letter
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    AnsiCodePage::Gbk().UpperCase(text.data(), text.size());
    EXPECT_EQ(text, c.out);
  }
  EXPECT_EQ(AnsiCodePage::Gbk().UpperForm(u'ａ'), 0xA3C1);
  EXPECT_EQ(AnsiCodePage::Gbk().UpperForm(u'q'), 'Q');
}

TEST(CodePage, EveryCharacterOfTheSingleNameRangeHasATwoByteForm) {
  // The conversion pass relies on it: a character whose form begins no name
  // cannot match alone either.
  for (char16_t unit = 0x4E02; unit <= 0x9FA5; ++unit) {
    ASSERT_GE(AnsiCodePage::Gbk().Form(unit), 0x100) << std::hex << static_cast<int>(unit);
  }
}

TEST(CodePage, SecondBytes) {
  // A byte is a second byte when the run of lead bytes before it is odd.
  EXPECT_FALSE(IsSecondByte("a\\", 1));
  EXPECT_TRUE(IsSecondByte("\x9C\\", 1));
  EXPECT_FALSE(IsSecondByte("\x9C\x9C\\", 2));
  EXPECT_TRUE(IsSecondByte("a\x9C\x9C\x9C\\", 4));
  EXPECT_FALSE(IsSecondByte("\\", 0));
}

}  // namespace
}  // namespace fanjian
