// Tables as editors save them: with a byte order mark (UTF-8, UTF-16 LE and
// BE), plain UTF-8, and GBK as always. Each gives the GBK table's results,
// and a table without a mark is read in its own encoding however short.
#include "app/conversion_command.h"
#include "engine/convert_text.h"
#include "engine/hashed_string_list.h"
#include "text/table_encoding.h"
#include "text/utf8.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::Gbk;
using testing::TempDir;
using testing::ToUtf8;
using namespace std::string_literals;

constexpr char kTable[] = "乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n髮=发\r\nａｂ=全角\r\n們@@=们尾\r\n";
constexpr char16_t kText[] = u"乾隆年間\r\n他們很乾。頭髮 ö\U0001F600 ＡＢ ａｂ 們";

std::string Utf16(std::u16string_view text, bool little_endian) {
  std::string bytes;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

struct Saved {
  const char* how;
  std::string bytes;
  TableEncoding encoding;
};

// The same table as each editor saves it.
std::vector<Saved> SavedTables(std::string_view utf8) {
  const std::u16string wide = FromUtf8(utf8);
  return {
      {"GBK", Gbk(utf8), TableEncoding::kGbk},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + std::string(utf8), TableEncoding::kUtf8},
      {"UTF-8", std::string(utf8), TableEncoding::kUtf8},
      {"UTF-16 LE with BOM", "\xFF\xFE" + Utf16(wide, true), TableEncoding::kUtf16Le},
      {"UTF-16 BE with BOM", "\xFE\xFF" + Utf16(wide, false), TableEncoding::kUtf16Be},
  };
}

bool IsUtf8(std::string_view bytes) {
  Utf8Decoder decoder;
  std::u16string ignored;
  return decoder.Feed(bytes, ignored) && decoder.Finish();
}

// The entries of the build's starter table, as UTF-8 name=value lines; it is
// UTF-8 after a byte order mark, as the project ships it.
const std::vector<std::string>& StarterEntries() {
  static const std::vector<std::string> entries = [] {
    std::ifstream in(FANJIAN_STARTER_TABLE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.substr(0, 3) != "\xEF\xBB\xBF") throw std::runtime_error(FANJIAN_STARTER_TABLE " has no UTF-8 byte order mark");
    std::vector<std::string> lines;
    for (std::size_t pos = 3; pos < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", pos);
      lines.push_back(bytes.substr(pos, end - pos));
      pos = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
  }();
  return entries;
}

TEST(TableEncoding, EveryEncodingConvertsAsTheGbkTable) {
  TempDir gbk_dir;
  gbk_dir.Write("Big5_GB.txt", Gbk(kTable));
  const CommandResult expected = RunConversionCommand(gbk_dir.path(), kText);
  ASSERT_EQ(expected.text, u"乾隆年间\r\n他们很干。頭发 ö\U0001F600 全角 全角 们尾");
  THashedStringList gbk;
  gbk.SetText(Gbk(kTable));

  for (const Saved& saved : SavedTables(kTable)) {
    SCOPED_TRACE(saved.how);
    EXPECT_EQ(TableEncodingOf(saved.bytes), saved.encoding);
    TempDir dir;
    dir.Write("Big5_GB.txt", saved.bytes);
    const CommandResult result = RunConversionCommand(dir.path(), kText);
    EXPECT_FALSE(result.missing_table_message);
    EXPECT_EQ(result.text, expected.text);

    THashedStringList table;
    table.LoadFromFile(dir.path() + "Big5_GB.txt");
    EXPECT_EQ(table.Count(), gbk.Count());
    EXPECT_EQ(ConvertText(kText, table), ConvertText(kText, gbk));  // the ANSI contract too
    EXPECT_EQ(table.IndexOfName(Gbk("乾隆")), 1);
  }
}

TEST(TableEncoding, TheStarterTableConvertsAlikeInEveryEncoding) {
  // A large real table: each of its names alone gives its value, in each
  // encoding as in GBK.
  std::string table, names, values;
  for (const std::string& entry : StarterEntries()) {
    table += entry + "\r\n";
    names += entry.substr(0, entry.find('=')) + "\r\n";
    values += entry.substr(entry.find('=') + 1) + "\r\n";
  }
  ASSERT_GT(StarterEntries().size(), 1000u);
  for (const Saved& saved : SavedTables(table)) {
    SCOPED_TRACE(saved.how);
    EXPECT_EQ(TableEncodingOf(saved.bytes), saved.encoding);
    TempDir dir;
    dir.Write("Big5_GB.txt", saved.bytes);
    EXPECT_EQ(ToUtf8(RunConversionCommand(dir.path(), FromUtf8(names)).text), values);
  }
}

TEST(TableEncoding, ValuesKeepWhatGbkCannotHold) {
  // Names take part by their GBK forms (an emoji's is "??"); the values keep
  // every character.
  constexpr char kUnicodeTable[] = "頭=头ö\U0001F600\u00A0\r\n\U0001F600=笑\r\n";
  for (const Saved& saved : SavedTables(kUnicodeTable)) {
    if (saved.encoding == TableEncoding::kGbk) continue;
    SCOPED_TRACE(saved.how);
    TempDir dir;
    dir.Write("Big5_GB.txt", saved.bytes);
    EXPECT_EQ(RunConversionCommand(dir.path(), u"頭\U0001F600 ??").text, u"头ö\U0001F600\u00A0笑 笑");
  }
}

// Small tables of the starter table's entries, as an editor saves them in
// UTF-8 and in GBK: each is read in its own encoding and gives its values.
// Each entry alone, and 200 tables of one to three lines from a fixed seed.
TEST(TableEncoding, SmallTablesReadInTheirOwnEncoding) {
  const std::vector<std::string>& entries = StarterEntries();
  std::vector<std::vector<std::string>> tables;
  for (const std::string& entry : entries) tables.push_back({entry});
  std::mt19937 random(20260101);
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> lines;
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    while (static_cast<int>(lines.size()) < count) {
      const std::string& entry = entries[std::uniform_int_distribution<std::size_t>(0, entries.size() - 1)(random)];
      if (std::find(lines.begin(), lines.end(), entry) == lines.end()) lines.push_back(entry);
    }
    tables.push_back(lines);
  }
  int valid_both_ways = 0;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    // Line breaks as editors write them: CR LF or LF, after the last line or not.
    const char* const line_break = t % 2 == 0 ? "\r\n" : "\n";
    std::string utf8;
    for (const std::string& line : tables[t]) utf8 += (utf8.empty() ? "" : line_break) + line;
    if (t % 3 != 0) utf8 += line_break;
    for (const Saved& saved : {Saved{"UTF-8", utf8, TableEncoding::kUtf8}, Saved{"GBK", Gbk(utf8), TableEncoding::kGbk}}) {
      SCOPED_TRACE(saved.how + (": " + utf8));
      if (IsUtf8(saved.bytes) && IsValidGbk(saved.bytes)) ++valid_both_ways;
      EXPECT_EQ(TableEncodingOf(saved.bytes), saved.encoding);
      THashedStringList table;
      table.SetFileText(saved.bytes, "Big5_GB.txt");
      for (const std::string& line : tables[t]) {
        const std::size_t separator = line.find('=');
        EXPECT_EQ(table.DecodeValue(table.Values(Gbk(line.substr(0, separator)))), FromUtf8(line.substr(separator + 1)));
      }
    }
  }
  // Tables that structure alone cannot tell, which the test is for.
  EXPECT_GT(valid_both_ways, 100);
}

TEST(TableEncoding, AZeroCodeUnitEndsAUtf16Table) {
  // UTF-16 holds a zero byte in every ASCII character: only a zero code
  // unit ends its text.
  TempDir dir;
  dir.Write("Big5_GB.txt", "\xFF\xFE" + Utf16(u"ab=b\r\n乾=干\r\n", true) + std::string(2, '\0') + Utf16(u"cd=d", true) + "x");
  THashedStringList table;
  table.LoadFromFile(dir.path() + "Big5_GB.txt");
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Values("AB"), "b");
  EXPECT_EQ(table.Values("cd"), "");
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾ab cd").text, u"干b cd");
}

TEST(TableEncoding, AnUndecodableTableIsAnErrorThatSaysSo) {
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"bad UTF-8 after a UTF-8 BOM", "\xEF\xBB\xBF" "a=b\n\xFF=c",
       "not valid UTF-8 at byte 7, after its UTF-8 byte order mark"},
      {"UTF-8 cut short after a UTF-8 BOM", "\xEF\xBB\xBF" "a=\xE4\xB9", "not valid UTF-8 at byte 5, after its UTF-8 byte order mark"},
      {"UTF-16 LE of an odd length", "\xFF\xFE" "a\0=\0b"s, "not valid UTF-16 LE: it has an odd number of bytes"},
      {"UTF-16 BE of an odd length", "\xFE\xFF" "\0a\0=\0"s, "not valid UTF-16 BE: it has an odd number of bytes"},
      {"a lone high surrogate", "\xFF\xFE" + Utf16(u"a=", true) + "\x3D\xD8" + Utf16(u"b", true),
       "not valid UTF-16 LE at byte 6 (a lone surrogate)"},
      {"a lone low surrogate", "\xFE\xFF" + Utf16(u"a=", false) + "\xDC\x00"s, "not valid UTF-16 BE at byte 6 (a lone surrogate)"},
      {"a lone surrogate before the zero code unit that ends the text",
       "\xFF\xFE" + Utf16(u"a=", true) + "\x3D\xD8" + "\0\0b"s, "not valid UTF-16 LE at byte 6 (a lone surrogate)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Write("Big5_GB.txt", c.bytes);
    THashedStringList table;
    table.SetText("x=y");
    try {
      table.LoadFromFile(path);
      ADD_FAILURE() << "no error";
    } catch (const ETableEncodingError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot read the table \"" + path + "\": " + c.message);
    }
    EXPECT_EQ(table.Values("x"), "y");  // the table stays as it was
    EXPECT_THROW(RunConversionCommand(dir.path(), u"a"), ETableEncodingError);
  }
}

}  // namespace
}  // namespace fanjian
