#include "engine/convert_text.h"
#include "engine/unicode_converter.h"
#include "support/plain_model.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fanjian {
namespace {

using testing::Gbk;

struct PassCase {
  const char* what;
  std::u16string text;
  std::string table;  // UTF-8, stored as GBK
  std::string result; // UTF-8 of the GBK result
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

class ConvertTextTest : public ::testing::TestWithParam<PassCase> {};

// The case's result is what the plain model gives in ANSI; the converter
// that the programs run gives what the model gives in Unicode, where every
// character outside a match stays as it was.
struct ModelResult {
  std::string ansi;
  std::u16string wide;
};

ModelResult ModelConvert(const PassCase& c) {
  ModelResult result;
  model::Model(Gbk(c.table)).Convert(c.text, result.ansi, result.wide);
  return result;
}

TEST_P(ConvertTextTest, TheModelGivesTheResult) {
  const PassCase& c = GetParam();
  EXPECT_EQ(ModelConvert(c).ansi, Gbk(c.result)) << c.what;
}

TEST_P(ConvertTextTest, TheUnicodeConverterGivesTheModelsResult) {
  const PassCase& c = GetParam();
  THashedStringList table;
  table.SetText(Gbk(c.table));
  EXPECT_EQ(UnicodeConverter::ConvertAll(c.text, table), ModelConvert(c).wide) << c.what;
}

TEST_P(ConvertTextTest, GivesTheAnsiResult) {
  const PassCase& c = GetParam();
  THashedStringList table;
  table.SetText(Gbk(c.table));
  EXPECT_EQ(ConvertText(c.text, table), Gbk(c.result)) << c.what;
}

constexpr char kExampleTable[] = "乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n";

INSTANTIATE_TEST_SUITE_P(
    Pass, ConvertTextTest,
    ::testing::Values(
        PassCase{"first worked example", u"乾隆年間", kExampleTable, "乾隆年间"},
        PassCase{"second worked example", u"他們很乾。", kExampleTable, "他们很干。"},
        PassCase{"empty text", u"", kExampleTable, ""},
        PassCase{"nothing found", u"abc 年\r\n", kExampleTable, "abc 年\r\n"},
        // L mod 4 = 0: no fillers; spans past the text are skipped.
        PassCase{"mod 0, four-span at L-2 skipped", u"abcd", "bcd@=X", "abcd"},
        PassCase{"mod 0, three-span at L-1 skipped", u"abcd", "cd@=X", "abcd"},
        PassCase{"mod 0, two-span at L skipped", u"abcd", "d@=X", "abcd"},
        PassCase{"mod 0, last two-span found", u"abcd", "cd=X", "abX"},
        // L mod 4 = 1: three fillers; nothing is skipped.
        PassCase{"mod 1, four-span with fillers", u"abcde", "e@@@=X", "abcdX"},
        PassCase{"mod 1, one character", u"們", "們@@@=X", "X"},
        // L mod 4 = 2: two fillers.
        PassCase{"mod 2, four-span at L skipped", u"ab", "b@@@=X", "ab"},
        PassCase{"mod 2, three-span at L found", u"ab", "b@@=X", "aX"},
        PassCase{"mod 2, four-span at L-1 found", u"ab", "ab@@=X", "X"},
        // L mod 4 = 3: one filler.
        PassCase{"mod 3, four-span at L-1 skipped", u"abc", "bc@@=X", "abc"},
        PassCase{"mod 3, three-span at L-1 found", u"abc", "bc@=X", "aX"},
        PassCase{"mod 3, three-span at L skipped", u"abc", "c@@=X", "abc"},
        PassCase{"mod 3, two-span at L found", u"abc", "c@=X", "abX"},
        PassCase{"a name ending in '@' at the end", u"他們", "們@@=们", "他们"},
        // The single-character range is U+4E02..U+9FA5.
        PassCase{"U+4E01 is not looked up alone", u"\u4E01", "\u4E01=X", "\u4E01"},
        PassCase{"U+4E02 is looked up alone", u"\u4E02", "\u4E02=X", "X"},
        PassCase{"U+9FA5 is looked up alone", u"\u9FA5", "\u9FA5=X", "X"},
        PassCase{"U+9FA6 is not looked up alone", u"\u9FA6", "\u9FA6=X", "\u9FA6"},
        PassCase{"。 is not looked up alone", u"。", "。=.", "。"},
        PassCase{"。 is looked up in a span", u"乾。", "乾。=X", "X"},
        PassCase{"matches never overlap", u"乾隆年", "乾隆=A\r\n隆年=B", "A年"},
        PassCase{"the longest span wins", u"乾隆年間", "乾隆=A\r\n乾隆年=B\r\n乾=C", "B間"},
        PassCase{"an empty value drops the match", u"a乾b", "乾=", "ab"},
        PassCase{"a long value is appended whole", u"乾", "乾=干干干干干", "干干干干干"},
        PassCase{"ASCII spans match case-blind", u"xAbx", "ab=y", "xyx"},
        PassCase{"a word split by a line break", u"乾\r\n隆", "乾隆=X", "乾\r\n隆"},
        PassCase{"characters without a form", u"乾ö", "乾=干", "干?"},
        PassCase{"U+0000 is in no key", std::u16string(u"\0乾", 2), "乾@=X", std::string("\0X", 2)},
        // An emoji's form is "??": a match takes it whole or leaves it.
        PassCase{"no match begins at a low surrogate", u"\U0001F600國", "?國=X", "??國"},
        PassCase{"no span ends inside a pair", u"國\U0001F600", "國?=X", "國??"},
        PassCase{"a span may hold the whole pair", u"\U0001F600國", "??國=X", "X"},
        PassCase{"a lone high surrogate ends a span", std::u16string(u"國\xD83D", 2), "國?=X", "X"}));

}  // namespace
}  // namespace fanjian
