// A table's encoding from its bytes alone: a byte order mark names it;
// without one, UTF-8 or GBK by which reading gives ordinary Chinese.
#include "text/table_encoding.h"
#include "text/utf8.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace fanjian {
namespace {

using testing::Gbk;
using namespace std::string_literals;

// It goes into the test encoded as GBK; the case that uses it expects bytes that are not UTF-8.
constexpr char kTable[] = "乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n髮=发\r\nａｂ=全角\r\n們@@=们尾\r\n";

// Finish is part of the answer: Feed accepts a sequence still open at the end of its piece, and
// only Finish refuses it. The decoded text is dropped.
bool IsUtf8(std::string_view bytes) {
  Utf8Decoder decoder;
  std::u16string ignored;
  return decoder.Feed(bytes, ignored) && decoder.Finish();
}

// Without a mark, plain ASCII, empty input and bytes valid neither way all come out as kGbk; kUtf8
// needs a reading that holds.
TEST(TableEncoding, TellsTheEncodingFromTheBytes) {
  const struct {
    const char* what;
    // A std::string with an explicit length keeps the zero byte: 3 + 1 + 3 + 1 bytes of text, then
    // 00 and FF, make 10.
    std::string bytes;
    TableEncoding encoding;
  } cases[] = {
      {"empty", "", TableEncoding::kGbk},
      {"ASCII", "a=b\r\n", TableEncoding::kGbk},
      {"ASCII lines", "ab=AB\ncd=CD\r\n@=x", TableEncoding::kGbk},
      {"GBK, 乾=干", Gbk("乾=干"), TableEncoding::kGbk},
      {"GBK, 頭髮=头发", Gbk("頭髮=头发"), TableEncoding::kGbk},
      {"GBK, not UTF-8", Gbk(kTable), TableEncoding::kGbk},
      {"UTF-8 Chinese", "乾=干\n", TableEncoding::kUtf8},
      // Valid both ways: the reading that gives ordinary Chinese.
      {"UTF-8 whose bytes pair up as GBK", "頭髮=头发\n國語=国语\n", TableEncoding::kUtf8},
      {"UTF-8 that GBK reads as common characters (涔堥航=骞洪航)", "么麽=幺麽", TableEncoding::kUtf8},
      {"UTF-8 of rarer characters (矇矓=蒙眬)", "矇矓=蒙眬\r\n", TableEncoding::kUtf8},
      {"GBK that UTF-8 reads as letters (ȇ=ݦ)", Gbk("葒=荭"), TableEncoding::kGbk},
      {"GBK with ASCII that UTF-8 reads as a letter (Ǭ=exe)", Gbk("乾=exe\r\n"), TableEncoding::kGbk},
      {"UTF-8 cut inside a character", std::string("乾=干\n").substr(0, 6), TableEncoding::kGbk},
      {"neither", "\xFF\xFF=1", TableEncoding::kGbk},
      {"UTF-8 up to a zero byte", std::string("乾=干\n\0\xFF", 10), TableEncoding::kUtf8},
      {"a UTF-8 BOM alone", "\xEF\xBB\xBF", TableEncoding::kUtf8},
      {"a UTF-16 LE BOM", "\xFF\xFE" "a\0"s, TableEncoding::kUtf16Le},
      {"a UTF-16 BE BOM", "\xFE\xFF" "\0a"s, TableEncoding::kUtf16Be},
  };
  for (const auto& c : cases) EXPECT_EQ(TableEncodingOf(c.bytes), c.encoding) << c.what;
  // Those cases are valid as UTF-8 and as GBK alike.
  for (const char* both : {"頭髮=头发\n國語=国语\n", "么麽=幺麽", "矇矓=蒙眬\r\n"}) {
    // Validity alone cannot decide here: 頭髮 is six bytes in UTF-8, which also pair up as three GBK
    // characters before the "=".
    EXPECT_TRUE(IsValidGbk(both)) << both;
  }
  // The other way round: 乾 is C7 AC in GBK, which is also the two-byte UTF-8 sequence of U+01EC.
  for (const char* both : {"葒=荭", "乾=exe\r\n"}) EXPECT_TRUE(IsUtf8(Gbk(both))) << both;
  EXPECT_EQ(TableBomOf("\xFF\xFE")->length, 2u);
  // The literal is split because "a" is a hex digit and would otherwise join the escape before it.
  EXPECT_EQ(TableBomOf("\xEF\xBB\xBF" "a")->length, 3u);
  // Two of the mark's three bytes are no mark.
  EXPECT_FALSE(TableBomOf("\xEF\xBB"));
}

}  // namespace
}  // namespace fanjian
