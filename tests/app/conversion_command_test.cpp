#include "app/conversion_command.h"
#include "engine/unicode_converter.h"
#include "platform/errors.h"
#include "app/table_locator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <random>
#include <vector>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::MakeFolder;
using testing::TempDir;

constexpr char kTable[] = "乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n髮=发\r\n";

TEST(ConversionCommand, ConvertsWithTheTableOfTheFolder) {
  TempDir dir;
  dir.Write("Big5_GB.txt", Gbk(kTable));
  CommandResult result = RunConversionCommand(dir.path(), u"乾隆年間\r\n他們很乾。");
  EXPECT_FALSE(result.missing_table_message);
  EXPECT_EQ(result.text, u"乾隆年间\r\n他们很干。");
}

TEST(ConversionCommand, KeepsCharactersThatGbkCannotHold) {
  TempDir dir;
  dir.Write("Big5_GB.txt", Gbk(kTable));
  EXPECT_EQ(RunConversionCommand(dir.path(), u"頭髮 ö\U0001F600\u00A0們").text, u"頭发 ö\U0001F600\u00A0们");
}

TEST(ConversionCommand, KeepsEveryEmojiWhole) {
  // '?' is the form of every character GBK lacks, so these names could
  // match half of an emoji.
  TempDir dir;
  dir.Write("Big5_GB.txt", Gbk("?國=X\r\n國?=Y\r\n"));
  const std::u16string text = u"\U0001F600國 國\U0001F600";
  EXPECT_EQ(RunConversionCommand(dir.path(), text).text, text);
}

TEST(ConversionCommand, MissingTableGivesTheMessage) {
  TempDir dir;
  MakeFolder(dir.path() + "other");
  TempDir with_folder;
  MakeFolder(with_folder.path() + "Big5_GB.txt");
  std::vector<const TempDir*> dirs = {&dir, &with_folder};
#ifndef _WIN32
  TempDir with_dangling_link;
  ASSERT_EQ(::symlink("nowhere", (with_dangling_link.path() + "Big5_GB.txt").c_str()), 0);
  dirs.push_back(&with_dangling_link);
#endif

  for (const TempDir* d : dirs) {
    CommandResult result = RunConversionCommand(d->path(), u"乾");
    ASSERT_TRUE(result.missing_table_message);
    EXPECT_EQ(*result.missing_table_message, d->path() + "Big5_GB.txt 文件不存在！");
  }
}

#ifndef _WIN32  // FIFOs and a file system that tells upper from lower case
TEST(ConversionCommand, FifoTableGivesTheOpenErrorWithoutBlocking) {
  TempDir dir;
  std::string fifo = dir.path() + "Big5_GB.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    RunConversionCommand(dir.path(), u"乾");
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + fifo + "\". Not a regular file");
  }
}

TEST(ConversionCommand, FindsTheTableIgnoringAsciiCase) {
  TempDir dir;
  dir.Write("big5_gb.TXT", Gbk("乾=A"));
  dir.Write("BIG5_GB.txt", Gbk("乾=B"));
  EXPECT_EQ(TablePath(dir.path()), dir.path() + "BIG5_GB.txt");  // first in byte order
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"B");

  dir.Write("Big5_GB.txt", Gbk("乾=C"));  // the exact name comes first
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"C");
}
#endif

TEST(ConversionCommand, ReadsTheTableAnewEachTime) {
  TempDir dir;
  dir.Write("Big5_GB.txt", Gbk("乾=干"));
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"干");
  dir.Write("Big5_GB.txt", Gbk("乾=X"));
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"X");
}

TEST(UnicodeConverter, PiecesGiveTheSameResultAsTheWholeText) {
  THashedStringList table;
  table.SetText(Gbk("乾=干\r\n乾隆=乾隆\r\n們@=X\r\nab@@=Y\r\n年間@=Z\r\n隆年間=W\r\n"));
  std::mt19937 random(7);
  const std::u16string alphabet = u"乾隆年間們ab@\r\nö";
  for (int round = 0; round < 300; ++round) {
    std::u16string text(random() % 40, u' ');
    for (char16_t& unit : text) unit = alphabet[random() % alphabet.size()];
    const std::u16string whole = UnicodeConverter::ConvertAll(text, table);

    UnicodeConverter converter(table);
    std::u16string pieces;
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t length = random() % 6;
      converter.Feed(std::u16string_view(text).substr(pos, length), pieces);
      pos += length;
    }
    converter.Finish(pieces);
    ASSERT_EQ(pieces, whole) << round;
  }
}

// Characters that begin only their own name (乾, 們, Ａ) are replaced without
// looking windows up, through a table the converter fills as it decodes their
// values; the others (間, and ASCII where a name begins with it) are looked
// up. Each must give its result every time it comes, however many times and
// wherever the pieces end.
TEST(UnicodeConverter, CharactersThatBeginOnlyThemselvesGiveTheirValueEveryTime) {
  struct Case {
    const char* table;
    std::u16string pattern;
    std::u16string converted;
  } cases[] = {
      {"乾=干\r\n們=们们\r\n間=间\r\n間隔=间隔\r\nＡ=B\r\n", u"乾乾abcdefghijklmnopq乾們們乾間隔間Ａａ乾 ",
       u"干干abcdefghijklmnopq干们们们们干间隔间Ａａ干 "},
      {"乾=干\r\n們=们们\r\nab=Y\r\n", u"乾乾abcdefghijklmnopq乾們們乾ab ", u"干干Ycdefghijklmnopq干们们们们干Y "},
  };
  for (const Case& c : cases) {
    THashedStringList table;
    table.SetText(Gbk(c.table));
    std::u16string text, expected;
    for (int i = 0; i < 40; ++i) {  // longer than the converter's buffer
      text += c.pattern;
      expected += c.converted;
    }
    EXPECT_EQ(UnicodeConverter::ConvertAll(text, table), expected) << c.table;
    for (std::size_t piece : {1, 5, 17, 300}) {
      UnicodeConverter converter(table);
      std::u16string pieces;
      for (std::size_t pos = 0; pos < text.size(); pos += piece) {
        converter.Feed(std::u16string_view(text).substr(pos, piece), pieces);
      }
      converter.Finish(pieces);
      EXPECT_EQ(pieces, expected) << c.table << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace fanjian
