/*
 * Checks how a dropped path is shown and how its bytes are read. DroppedItemName cuts the name
 * from the end of a path; its tests pass POSIX or Windows separators explicitly, so both rules run
 * on any host, and one test checks the default. DecodeDroppedPath turns bytes into UTF-16, as
 * UTF-8 if they are valid and otherwise as GBK. The tests work on strings alone, so no path has to
 * exist.
 */
#include "app/dropped_path.h"

#include "text/code_page.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace fanjian {
namespace {

using testing::Gbk;

struct NameCase {
  std::string_view path;
  std::string_view name;
};

TEST(DroppedItemName, IsTheLastPartOfThePathWithoutTrailingSeparators) {
  const NameCase cases[] = {
      {"/home/u/a.txt", "a.txt"}, {"/home/u/资料", "资料"}, {"/tmp/", "tmp"}, {"/a/b//", "b"},
      {"a/", "a"},                {"name", "name"},         {"", ""},         {"/资料/淺.txt", "淺.txt"},
      {"-a.txt", "-a.txt"},       {"a\\b:c", "a\\b:c"},     // only '/' separates here
      // The root is listed as itself.
      {"/", "/"},                 {"//", "/"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(DroppedItemName(c.path, kPosixDropSeparators), c.name) << c.path;
    const std::u16string wide(c.path.begin(), c.path.end());  // ASCII, or compared by its bytes' units
    // Path and name are widened alike, one unit for each byte, so the Chinese rows are not real
    // UTF-16 but still show that the wide form cuts at the same place.
    const std::u16string name(c.name.begin(), c.name.end());
    EXPECT_EQ(DroppedItemName(wide, kPosixDropSeparators), name) << c.path;
  }
}

// Windows' paths, as its drops and command lines give them.
TEST(DroppedItemName, WindowsPathsListDrivesAndRootsAsThemselves) {
  // Both kinds of slash separate here, and so does a drive's colon when a name follows it. A
  // drive's root keeps a single separator, so two backslashes after C: come back as one.
  const struct {
    std::u16string_view path, name;
  } cases[] = {
      {u"C:\\Users\\u\\a.txt", u"a.txt"},
      {u"Z:\\tmp", u"tmp"},
      {u"Z:\\tmp\\", u"tmp"},
      {u"C:/资料/淺 ö.txt", u"淺 ö.txt"},
      {u"C:a.txt", u"a.txt"},  // relative to C:'s own folder
      {u"\\\\server\\share\\docs\\", u"docs"},
      {u"\\\\server\\share", u"share"},
      {u"C:\\", u"C:\\"},
      {u"C:\\\\", u"C:\\"},
      {u"C:/", u"C:/"},
      {u"C:", u"C:"},
      {u"\\", u"\\"},
      {u"/", u"/"},
      {u"-a.txt", u"-a.txt"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DroppedItemName(c.path, kWindowsDropSeparators), c.name);
}

// Each window lists by the host's rule.
TEST(DroppedItemName, TheHostsRuleIsTheDefault) {
#ifdef _WIN32
  EXPECT_EQ(DroppedItemName(u"C:\\"), u"C:\\");
  EXPECT_EQ(DroppedItemName(std::string_view("C:\\tmp")), "tmp");
#else
  EXPECT_EQ(DroppedItemName(u"/"), u"/");
  // On POSIX a backslash and a colon are ordinary characters, so the whole string is one name.
  EXPECT_EQ(DroppedItemName(std::string_view("C:\\tmp")), "C:\\tmp");
#endif
}

struct DropCase {
  const char* what;
  // Owns its bytes, since some rows are built at run time by Gbk() and a view of them would
  // dangle.
  std::string bytes;
  std::u16string wide;
};

// GoogleTest finds this by argument-dependent lookup and names a case by it instead of dumping the
// struct's bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class DroppedPathTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedPathTest, ReadsUtf8OrElseGbk) {
  const DropCase& c = GetParam();
  EXPECT_EQ(DecodeDroppedPath(c.bytes), c.wide) << c.what;
}

// The last three rows fail strict UTF-8 and are read as GBK: E4 B8 lacks its third byte and
// becomes 涓, while ED A0 80 becomes 頎 and then € from the single byte 80.
INSTANTIATE_TEST_SUITE_P(
    Names, DroppedPathTest,
    ::testing::Values(
        DropCase{"empty", "", u""},
        DropCase{"ASCII", "/tmp/a b.txt", u"/tmp/a b.txt"},
        DropCase{"UTF-8 Chinese", "/tmp/中文.txt", u"/tmp/中文.txt"},
        DropCase{"UTF-8 outside GBK", "/tmp/ö\U0001F600.txt", u"/tmp/ö\U0001F600.txt"},
        DropCase{"GBK", "/tmp/" + Gbk("頭髮中文.txt"), u"/tmp/頭髮中文.txt"},
        DropCase{"UTF-8 cut at the end is GBK", "/tmp/\xE4\xB8", u"/tmp/涓"},
        DropCase{"an encoded surrogate is no UTF-8", "\xED\xA0\x80", u"頎€"},
        DropCase{"an overlong form is no UTF-8", "\xC0\xAF" "a", u"蜡a"}));

TEST(DroppedPath, BytesNeitherReadsDecodeAsTheCodePageSays) {
  // U+FFFD from ICU (code_page_icu_test.cpp), '?' from Wine's code page 936.
  const std::string bytes = "a\x81\x7F" "b\x81";
  // The expected text comes from the code page itself, as the replacement character differs
  // between systems; the next line pins the one character that does not.
  EXPECT_EQ(DecodeDroppedPath(bytes), AnsiCodePage::Gbk().Decode(bytes));
  EXPECT_EQ(DecodeDroppedPath(bytes).substr(0, 1), u"a");
}

}  // namespace
}  // namespace fanjian
