// Tables that are not what the program expects: other encodings, binary
// bytes, links that lead nowhere useful, a file that vanishes before the load.
// None may crash or hang; each gives a table or a message the user can read.
#include "app/conversion_command.h"
#include "engine/unicode_converter.h"
#include "platform/errors.h"
#include "engine/file_names.h"
#include "engine/hashed_string_list.h"
#include "app/table_locator.h"
#include "text/code_page.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::TempDir;
using namespace std::string_literals;

struct ContentCase {
  const char* what;
  std::string table;
  std::u16string text;
  std::u16string converted;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

std::string Utf16(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
  return bytes;
}

class BadTableContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(BadTableContent, ConvertsWithWhatTheBytesSay) {
  const ContentCase& c = GetParam();
  TempDir dir;
  dir.Write("Big5_GB.txt", c.table);
  CommandResult result = RunConversionCommand(dir.path(), c.text);
  EXPECT_FALSE(result.missing_table_message) << c.what;
  EXPECT_EQ(result.text, c.converted) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableContent,
    ::testing::Values(
        // Its byte order mark makes it UTF-16: a zero byte does not end it.
        ContentCase{"UTF-16 with its byte order mark", Utf16(u"乾=干\r\nabc=x"), u"乾 abc", u"干 x"},
        ContentCase{"a UTF-8 byte order mark does not hide the first name",
                    "\xEF\xBB\xBF乾=干\r\n間=间", u"乾間", u"干间"},
        // Not valid UTF-8 as a whole, so GBK.
        ContentCase{"UTF-8 text with GBK text is read as GBK", "乾=干\n" + Gbk("間=间"), u"乾間", u"乾间"},
        ContentCase{"zero bytes end the text", Gbk("間=间\0乾=干"s), u"乾間", u"乾间"},
        ContentCase{"only zero bytes", std::string(4096, '\0'), u"乾間", u"乾間"},
        ContentCase{"an empty file", "", u"乾間", u"乾間"},
        ContentCase{"no line has '='", Gbk("乾干\r\n間间\r\n"), u"乾間", u"乾間"}));

TEST(BadTable, RandomBytesLoadAndEachNameFindsItsLastLine) {
  std::mt19937 random(1234);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(std::size_t{1} << (10 + round % 8), '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 255 + 1);  // zero ends the text early
    TempDir dir;
    const std::string path = dir.Write("Big5_GB.txt", bytes);
    THashedStringList table;
    table.LoadFromFile(path);
    // A plain scan: the last line whose upper-cased name is equal.
    std::vector<std::string> names(static_cast<std::size_t>(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      std::string_view line = table.Strings(i);
      std::size_t separator = FindSeparator(line);
      if (separator == std::string_view::npos) continue;
      names[static_cast<std::size_t>(i)] = line.substr(0, separator);
      AnsiCodePage::Gbk().UpperCase(names[static_cast<std::size_t>(i)].data(), separator);
    }
    for (int i = 0; i < table.Count(); ++i) {
      std::size_t separator = FindSeparator(table.Strings(i));
      if (separator == std::string_view::npos) continue;
      int last = i;
      for (int j = i + 1; j < table.Count(); ++j) {
        if (FindSeparator(table.Strings(j)) != std::string_view::npos &&
            names[static_cast<std::size_t>(j)] == names[static_cast<std::size_t>(i)]) {
          last = j;
        }
      }
      ASSERT_EQ(table.IndexOfName(table.Strings(i).substr(0, separator)), last) << round << " line " << i;
    }
    std::u16string text;
    for (int i = 0; i < 2000; ++i) text.push_back(static_cast<char16_t>(random()));
    EXPECT_NO_THROW(RunConversionCommand(dir.path(), text));
  }
}

#ifndef _WIN32  // symbolic links
TEST(BadTable, LinksThatLeadToNoFileGiveTheMissingTableMessage) {
  // A link to itself cannot be followed (ELOOP): like a dangling link, it is
  // no table. A link to a folder is a folder.
  TempDir loop;
  ASSERT_EQ(::symlink("Big5_GB.txt", (loop.path() + "Big5_GB.txt").c_str()), 0);
  TempDir to_folder;
  ASSERT_EQ(::symlink(to_folder.path().c_str(), (to_folder.path() + "Big5_GB.txt").c_str()), 0);
  for (const TempDir* dir : {&loop, &to_folder}) {
    EXPECT_FALSE(FileExists(dir->path() + "Big5_GB.txt"));
    CommandResult result = RunConversionCommand(dir->path(), u"乾");
    ASSERT_TRUE(result.missing_table_message);
    EXPECT_EQ(*result.missing_table_message, dir->path() + "Big5_GB.txt 文件不存在！");
  }
}

TEST(BadTable, LinkToATableIsFollowed) {
  TempDir dir;
  dir.Write("real.txt", Gbk("乾=干"));
  ASSERT_EQ(::symlink("real.txt", (dir.path() + "Big5_GB.txt").c_str()), 0);
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾").text, u"干");
}
#endif

TEST(BadTable, TableRemovedAfterItWasFoundGivesTheOpenError) {
  // The command finds the table, then loads it; here it vanishes in between.
  TempDir dir;
  const std::string path = dir.Write("Big5_GB.txt", Gbk("乾=干"));
  const TableLocation location = LocateTable(dir.path(), {});
  ASSERT_EQ(location.path, path);
  ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end()))));
  THashedStringList table;
  try {
    table.LoadFromFile(location.path);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path + "\". " + testing::FileNotFoundText());
  }
}

}  // namespace
}  // namespace fanjian
