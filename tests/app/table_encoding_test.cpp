// Tables as editors save them: with a byte order mark (UTF-8, UTF-16 LE and
// BE), plain UTF-8, and GBK as always. Each gives the GBK table's results.
#include "app/conversion_command.h"
#include "engine/convert_text.h"
#include "engine/hashed_string_list.h"
#include "engine/table_encoding.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::Gbk;
using testing::TempDir;
using namespace std::string_literals;

// The text exercises each entry: 乾隆 stays whole because the longer name wins over 乾, which alone
// becomes 干. ＡＢ matches ａｂ, so full-width letters match regardless of case. The name ending in @@
// applies to the 們 that ends the text, giving 们尾, while the one inside 他們 becomes 们.
constexpr char kTable[] = "乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n髮=发\r\nａｂ=全角\r\n們@@=们尾\r\n";
constexpr char16_t kText[] = u"乾隆年間\r\n他們很乾。頭髮 ö\U0001F600 ＡＢ ａｂ 們";

// Writes each code unit as two bytes without a byte order mark, which the callers put in front. 乾
// is U+4E7E, so it gives 7E 4E in little-endian order and 4E 7E in big-endian order. A surrogate
// pair simply passes as two units.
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

TEST(TableEncoding, EveryEncodingConvertsAsTheGbkTable) {
  TempDir gbk_dir;
  gbk_dir.Write("Big5_GB.txt", Gbk(kTable));
  const CommandResult expected = RunConversionCommand(gbk_dir.path(), kText);
  // The GBK result is pinned to a literal first, so the loop below compares the other encodings
  // with a known answer and not merely with each other.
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

    // The list is also loaded directly, because the command returns only the converted text and
    // would not show a difference in entries or order.
    THashedStringList table;
    table.LoadFromFile(dir.path() + "Big5_GB.txt");
    EXPECT_EQ(table.Count(), gbk.Count());
    EXPECT_EQ(ConvertText(kText, table), ConvertText(kText, gbk));  // the ANSI contract too
    // Names are looked up by their GBK bytes whatever encoding the file had. 乾隆 stands on the
    // second line, hence index 1.
    EXPECT_EQ(table.IndexOfName(Gbk("乾隆")), 1);
  }
}

TEST(TableEncoding, ValuesKeepWhatGbkCannotHold) {
  // Names take part by their GBK forms (an emoji's is "??"); the values keep
  // every character.
  constexpr char kUnicodeTable[] = "頭=头ö\U0001F600\u00A0\r\n\U0001F600=笑\r\n";
  for (const Saved& saved : SavedTables(kUnicodeTable)) {
    // Characters outside GBK are already lost when the table is saved as GBK, so that form cannot
    // give this result.
    if (saved.encoding == TableEncoding::kGbk) continue;
    SCOPED_TRACE(saved.how);
    TempDir dir;
    dir.Write("Big5_GB.txt", saved.bytes);
    EXPECT_EQ(RunConversionCommand(dir.path(), u"頭\U0001F600 ??").text, u"头ö\U0001F600\u00A0笑 笑");
  }
}

// Without a byte order mark, the bytes count as UTF-8 only if they hold valid non-ASCII UTF-8;
// pure ASCII and anything else fall to GBK. 乾=干 takes seven bytes, so cutting it to six breaks 干
// and the answer is GBK. Checking stops at a zero byte: in the ten-byte case the FF behind it does
// not spoil the UTF-8 before it.
TEST(TableEncoding, TellsTheEncodingFromTheBytes) {
  const struct {
    const char* what;
    std::string bytes;
    TableEncoding encoding;
  } cases[] = {
      {"empty", "", TableEncoding::kGbk},
      {"ASCII", "a=b\r\n", TableEncoding::kGbk},
      {"GBK that is also valid UTF-8 (乾 is C7 AC)", Gbk("乾=干"), TableEncoding::kGbk},
      {"GBK, not UTF-8", Gbk(kTable), TableEncoding::kGbk},
      {"UTF-8 Chinese", "乾=干\n", TableEncoding::kUtf8},
      {"UTF-8 cut inside a character", std::string("乾=干\n").substr(0, 6), TableEncoding::kGbk},
      {"neither", "\xFF\xFF=1", TableEncoding::kGbk},
      {"UTF-8 up to a zero byte", std::string("乾=干\n\0\xFF", 10), TableEncoding::kUtf8},
      {"a UTF-8 BOM alone", "\xEF\xBB\xBF", TableEncoding::kUtf8},
      {"a UTF-16 LE BOM", "\xFF\xFE" "a\0"s, TableEncoding::kUtf16Le},
      {"a UTF-16 BE BOM", "\xFE\xFF" "\0a"s, TableEncoding::kUtf16Be},
  };
  for (const auto& c : cases) EXPECT_EQ(TableEncodingOf(c.bytes), c.encoding) << c.what;
  EXPECT_EQ(TableBomOf("\xFF\xFE")->length, 2u);
  EXPECT_EQ(TableBomOf("\xEF\xBB\xBF" "a")->length, 3u);
  // Two of the three bytes of the UTF-8 mark are not yet a mark.
  EXPECT_FALSE(TableBomOf("\xEF\xBB"));
}

TEST(TableEncoding, AZeroCodeUnitEndsAUtf16Table) {
  // UTF-16 holds a zero byte in every ASCII character: only a zero code
  // unit ends its text.
  TempDir dir;
  // The final "x" makes the file's length odd, yet loading succeeds, because everything behind the
  // zero code unit is ignored, the length check included. Only the two entries before it count, so
  // cd stays unconverted.
  dir.Write("Big5_GB.txt", "\xFF\xFE" + Utf16(u"ab=b\r\n乾=干\r\n", true) + std::string(2, '\0') + Utf16(u"cd=d", true) + "x");
  THashedStringList table;
  table.LoadFromFile(dir.path() + "Big5_GB.txt");
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Values("AB"), "b");
  EXPECT_EQ(table.Values("cd"), "");
  EXPECT_EQ(RunConversionCommand(dir.path(), u"乾ab cd").text, u"干b cd");
}

// Offsets in the messages count from the start of the file, mark included: three mark bytes and
// the four of "a=b\n" put the bad FF at byte 7, and two mark bytes and the four of "a=" in UTF-16
// put a lone surrogate at byte 6. An odd length is reported without an offset.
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
    // Known contents go in first, so that a failed load which cleared or half filled the list
    // would show in the check after it.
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
