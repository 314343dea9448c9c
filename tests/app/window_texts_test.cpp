#include "app/window_texts.h"

#include <gtest/gtest.h>

namespace fanjian {
namespace {

void AsciiLowerCase(std::u16string& text) {
  for (char16_t& unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
}

TEST(WindowTexts, TitleFromTheExecutablesName) {
  const struct {
    std::u16string_view path, title;
  } cases[] = {
      {u"C:\\Tools\\TOOL.EXE", u"Tool"},
      {u"C:\\Tools\\fanjian.exe", u"fanjian"},
      {u"C:\\a.b\\NAME.tar.gz", u"Name"},   // the folder's '.' does not count
      {u"D:/x/Fanjian", u"Fanjian"},
      {u"fanjian.exe", u"fanjian"},
      {u"C:\\dir\\.hidden", u""},
      {u"C:\\繁简\\繁ABC.exe", u"繁abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleFromExecutable(c.path, u"\\/:", AsciiLowerCase), c.title);
  EXPECT_EQ(TitleFromExecutable(u"/usr/bin/FanJian", u"/", AsciiLowerCase), u"Fanjian");
}

// Messages and the system's reasons come as UTF-8; a byte outside it shows
// as U+FFFD and the text after it stays.
TEST(WindowTexts, TextFromUtf8ReplacesEachBadByte) {
  EXPECT_EQ(TextFromUtf8(""), u"");
  EXPECT_EQ(TextFromUtf8("權限不夠 ö😀"), u"權限不夠 ö😀");
  EXPECT_EQ(TextFromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(TextFromUtf8("\xC3\xA9\x80\x80z"), u"é\uFFFD\uFFFDz");
  EXPECT_EQ(TextFromUtf8("end\xE6\xB7"), u"end\uFFFD\uFFFD");  // cut at the end
}

TEST(WindowTexts, ErrorBoxTextEndsInAPeriod) {
  const struct {
    std::u16string_view message, shown;
  } cases[] = {
      {u"Cannot open file \"a\". Access denied", u"Cannot open file \"a\". Access denied."},
      {u"ends.", u"ends."},
      {u"ends!", u"ends!"},  // '!' sorts before '.'
      {u"ends:", u"ends:."},  // ':' sorts after it
      {u"", u""},
      {u"找不到文件", u"找不到文件."},
      // Chinese terminal punctuation ends the text as it is.
      {u"找不到文件。", u"找不到文件。"},
      {u"共享冲突！", u"共享冲突！"},
      {u"文件在哪？", u"文件在哪？"},
      {u"拒绝访问，", u"拒绝访问，"},
      {u"原因：", u"原因："},
      {u"等等……", u"等等……"},
      {u"半角｡", u"半角｡"},
      {u"小﹖", u"小﹖"},
      {u"直︒", u"直︒"},
      {u"何⁉", u"何⁉"},
      // Other marks above '.' still take one.
      {u"（一）", u"（一）."},
      {u"“引号”", u"“引号”."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown);
}

}  // namespace
}  // namespace fanjian
