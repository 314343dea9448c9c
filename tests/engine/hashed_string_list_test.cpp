/*
 * Checks a list of name=value lines that is searched by name without regard to case, together with
 * its index and its loading from a file. Most rules are rows of one parameterised test, which sets
 * a text and asks for one key through both IndexOfName and Values. The other tests cover line
 * order, replacing the text, growth of the index and its filter of first pairs. The last ones make
 * loads fail at the open or at the read, and check the error raised and, in two cases, that the
 * earlier lines survive.
 */
#include "platform/errors.h"
#include "engine/hashed_string_list.h"
#include "engine/name_index.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <type_traits>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::TempDir;
using namespace std::string_literals;

// Its lines are views into its own text, which a copy or a move would leave
// behind.
static_assert(!std::is_copy_constructible_v<THashedStringList> && !std::is_move_constructible_v<THashedStringList> &&
              !std::is_copy_assignable_v<THashedStringList> && !std::is_move_assignable_v<THashedStringList>);

// The index counts lines from 0, empty ones included, and is -1 on a miss. Both results are
// needed, because an empty value alone does not tell a miss from a hit: "a=" gives index 0 and an
// empty value.
struct LookupCase {
  const char* what;
  std::string text;
  std::string key;
  int index;
  std::string value;
};

// GoogleTest finds this overload through the namespace of its argument and prints the title of the
// row instead of the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsTheLineAndValue) {
  const LookupCase& c = GetParam();
  THashedStringList table;
  table.SetText(c.text);
  EXPECT_EQ(table.IndexOfName(c.key), c.index) << c.what;
  EXPECT_EQ(table.Values(c.key), c.value) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LookupTest,
    ::testing::Values(
        LookupCase{"empty file", "", "a", -1, ""},
        LookupCase{"only empty lines", "\r\n\n\r", "a", -1, ""},
        LookupCase{"last duplicate wins", "x=1\nx=2\nx=3", "x", 2, "3"},
        LookupCase{"case-folded duplicates, lower key", "ab=1\r\nAB=2", "ab", 1, "2"},
        LookupCase{"case-folded duplicates, mixed key", "ab=1\r\nAB=2", "Ab", 1, "2"},
        LookupCase{"value keeps its case", "Ab=CdE", "aB", 0, "CdE"},
        LookupCase{"first '=' splits", "a=b=c", "a", 0, "b=c"},
        LookupCase{"empty value is found", "a=", "a", 0, ""},
        LookupCase{"blanks belong to the name", "a = b", "a", -1, ""},
        LookupCase{"blanks belong to the value", "a = b ", "a ", 0, " b "},
        LookupCase{"a line without '=' takes a number", "nothing\nb=2", "b", 1, "2"},
        LookupCase{"a line without '=' is no name", "nothing\nb=2", "nothing", -1, ""},
        LookupCase{"CR LF", "a=1\r\nb=2", "b", 1, "2"},
        LookupCase{"lone CR", "a=1\rb=2", "b", 1, "2"},
        LookupCase{"lone LF", "a=1\nb=2", "b", 1, "2"},
        LookupCase{"LF CR is two breaks", "a=1\n\rb=2", "b", 2, "2"},
        LookupCase{"a zero byte ends the text", "a=1\0b=2"s, "b", -1, ""},
        LookupCase{"before the zero byte", "a=1\0b=2"s, "a", 0, "1"},
        LookupCase{"a key with a zero byte after", "a=1", "a\0"s, -1, ""},
        LookupCase{"a key with a zero byte before", "a=1", "\0a"s, -1, ""},
        LookupCase{"a key with CR", "a=1\r\nb=2", "a\r", -1, ""},
        LookupCase{"UTF-8 byte-order mark hides the first name", "\xEF\xBB\xBF" "a=1\nb=2", "a", -1, ""},
        LookupCase{"UTF-8 byte-order mark spares the rest", "\xEF\xBB\xBF" "a=1\nb=2", "b", 1, "2"},
        LookupCase{"UTF-16 ends at its first zero byte", "a\0=\0" "1\0"s, "a", -1, ""},
        LookupCase{"a stray lead byte hides '='", "\x81=x=y", "\x81=x", 0, "y"},
        LookupCase{"a name of more than eight bytes", "abcdefghij=1", "ABCDEFGHIJ", 0, "1"},
        LookupCase{"GBK name", Gbk("乾隆=乾隆\r\n乾=干"), Gbk("乾"), 1, Gbk("干")},
        LookupCase{"full-width letters fold", Gbk("ａｂ=1"), Gbk("ＡＢ"), 0, "1"},
        LookupCase{"Greek letters fold", Gbk("α=1"), Gbk("Α"), 0, "1"},
        LookupCase{"Cyrillic letters fold", Gbk("Жж=1"), Gbk("жЖ"), 0, "1"}));

TEST(HashedStringList, LinesKeepFileOrderAndEndsAddNoEmptyLine) {
  THashedStringList table;
  table.SetText("a=1\n\rb=2\r\n");
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Strings(0), "a=1");
  EXPECT_EQ(table.Strings(1), "");
  EXPECT_EQ(table.Strings(2), "b=2");
}

TEST(HashedStringList, NewTextReplacesTheIndex) {
  THashedStringList table;
  table.SetText("a=1");
  // Looking up a name before the second SetText makes sure that an index is in use by then,
  // however late it is built. A stale one would still find "a".
  ASSERT_EQ(table.Values("a"), "1");
  table.SetText("b=2");
  EXPECT_EQ(table.IndexOfName("a"), -1);
  EXPECT_EQ(table.Values("b"), "2");
}

TEST(HashedStringList, ManyNamesSurviveTheIndexGrowing) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text.append("k").append(std::to_string(i)).append("=1\n");
  THashedStringList table;
  table.SetText(text);
  // Name number i stands on line i, so the expected index is i itself. The step of 97 samples 52
  // names, and the capital K makes each lookup depend on case folding too.
  for (int i = 0; i < 5000; i += 97) EXPECT_EQ(table.IndexOfName(std::string("K").append(std::to_string(i))), i);
}

// The filter of first pairs never says no to a pair that begins a name, and,
// sized to the names, says yes to few others even for a table of 100,000
// names: reserved ahead (as a loaded table is) or grown while names come.
TEST(NameIndex, PairFilterKeepsEveryNamesPairAndRejectsMostOthersAtAnySize) {
  // Names of two double-byte characters, lead bytes 0x81..0xFE and second
  // bytes 0x40..0xFE: the pair of name i is (i / 190, i % 190) shifted into
  // the GBK range; the pairs from `count` on begin no name.
  auto form = [](std::size_t n) { return static_cast<PackedForm>((0x81 + n / 190) << 8 | (0x40 + n % 190)); };
  // Splitting i by 4000 gives each i its own pair: 4001 becomes form(1), form(1), or 0x8141 twice.
  // The largest i used, 199,999, becomes form(49), form(3999), with lead bytes 0x81 and 0x96.
  auto pair = [&](std::size_t i) { return std::pair{form(i / 4000), form(i % 4000)}; };
  // Writes the high byte of each form first, so the name holds the same two characters that
  // MayBeginPair is later asked about in packed form.
  auto name = [&](std::size_t i) {
    const auto [first, second] = pair(i);
    return std::string{static_cast<char>(first >> 8), static_cast<char>(first & 0xFF),
                       static_cast<char>(second >> 8), static_cast<char>(second & 0xFF)};
  };
  for (const std::size_t count : {std::size_t{1000}, std::size_t{100'000}}) {
    for (const bool reserved : {true, false}) {
      NameIndex index;
      // Without this call the index has to find its size while names arrive. The check for lost
      // pairs therefore waits until the last Insert, when early pairs have been through all the
      // growth.
      if (reserved) index.Reserve(count);
      for (std::size_t i = 0; i < count; ++i) index.Insert(name(i), static_cast<int>(i));
      for (std::size_t i = 0; i < count; ++i) {
        const auto [first, second] = pair(i);
        // A single wrong no would hide a name, so it ends the test at once. A wrong yes is
        // tolerated and only counted below.
        ASSERT_TRUE(index.MayBeginPair(first, second)) << count << " names, name " << i;
      }
      std::size_t passed = 0;
      constexpr std::size_t kOthers = 100'000;
      for (std::size_t i = count; i < count + kOthers; ++i) {
        const auto [first, second] = pair(i);
        passed += index.MayBeginPair(first, second) ? 1 : 0;
      }
      // The limit is 5,000 of the 100,000 pairs that begin no name, or 5 percent.
      EXPECT_LT(passed, kOthers / 20) << count << " names" << (reserved ? ", reserved" : ", grown");
    }
  }
}

TEST(LoadFromFile, ReadsTheWholeFile) {
  TempDir dir;
  THashedStringList table;
  table.LoadFromFile(dir.Write("t.txt", "x=1\r\ny=2"));
  EXPECT_EQ(table.Values("y"), "2");
}

TEST(LoadFromFile, MissingFileGivesTheOpenErrorWithTheFullPath) {
  TempDir dir;
  THashedStringList table;
  try {
    // No folder "sub" exists, yet the message must show the path with "sub/.." already removed.
    table.LoadFromFile(dir.path() + "sub/../gone.txt");
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + dir.path() + "gone.txt\". " + testing::FileNotFoundText());
  }
}

#ifndef _WIN32  // FIFOs, devices and /proc
TEST(LoadFromFile, FifoFailsAtOnceAndKeepsTheLines) {
  TempDir dir;
  std::string fifo = dir.path() + "fifo";
  // Nobody opens the FIFO for writing, so a load that opened it in the ordinary blocking way would
  // hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  THashedStringList table;
  table.SetText("a=1");
  try {
    table.LoadFromFile(fifo);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + fifo + "\". Not a regular file");
  }
  EXPECT_EQ(table.Values("a"), "1");
}

TEST(LoadFromFile, DeviceFailsWithTheOpenError) {
  THashedStringList table;
  // The device opens and reads without error but never ends, so the load has to refuse it by its
  // type.
  EXPECT_THROW(table.LoadFromFile("/dev/zero"), EFOpenError);
}

TEST(LoadFromFile, ReadFailureAfterTheOpenBuildsNoTable) {
  // /proc/self/mem opens as a regular file, but reading its first page fails.
  THashedStringList table;
  table.SetText("a=1");
  try {
    table.LoadFromFile("/proc/self/mem");
    FAIL() << "no error";
  } catch (const EReadError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot read file \"/proc/self/mem\". Input/output error");
  }
  // The open has succeeded by the time the read fails, so a successful open alone must not cost
  // the list its old lines.
  EXPECT_EQ(table.Values("a"), "1");
}

#endif

}  // namespace
}  // namespace fanjian
