/*
 * Checks the window title derived from the program's path and the closing period of error texts.
 * The title is the file name up to its first '.', with its first character kept and the rest
 * passed through the given lower-casing function.
 */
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

// A period is added only when the last character sorts after '.'. So '!' gets none, but the
// Chinese full stop, U+3002, does. An empty text stays empty.
TEST(WindowTexts, ErrorBoxTextEndsInAPeriod) {
  EXPECT_EQ(ErrorBoxText(u"Cannot open file \"a\". Access denied"), u"Cannot open file \"a\". Access denied.");
  EXPECT_EQ(ErrorBoxText(u"ends."), u"ends.");
  EXPECT_EQ(ErrorBoxText(u"ends!"), u"ends!");  // '!' sorts before '.'
  EXPECT_EQ(ErrorBoxText(u"找不到文件。"), u"找不到文件。.");
  EXPECT_EQ(ErrorBoxText(u""), u"");
}

}  // namespace
}  // namespace fanjian
