/*
 * Follows a rename from the text of a box to the files on disk. The text is split into lines, each
 * line is matched by position with a dropped item, and the resulting plan carries a refusal or the
 * renames to make. Planning leaves the disk as it is; CarryOut does the renaming and also updates
 * the paths by which the items are known, so a later plan starts from the new names. Line
 * splitting, name rules and the confirmation's wording are tested without files, the rest in a
 * temporary folder.
 */
#include "app/rename_plan.h"

#include "platform/file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::TempDir;
using testing::ToUtf8;

// Copies the lines out as UTF-8 strings, so that they compare with plain literals and print
// readably when a test fails.
std::vector<std::string> Utf8Lines(std::u16string_view text) {
  std::vector<std::string> lines;
  for (std::u16string_view line : BoxLines(text)) lines.push_back(ToUtf8(line));
  return lines;
}

TEST(BoxLines, BreakAtEachKindOfLineBreakAndAFinalBreakEndsTheLastLine) {
  EXPECT_EQ(Utf8Lines(u""), std::vector<std::string>{});
  EXPECT_EQ(Utf8Lines(u"a.txt\r\n淺.txt\r\n"), (std::vector<std::string>{"a.txt", "淺.txt"}));
  EXPECT_EQ(Utf8Lines(u"a\r\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Utf8Lines(u"a\nb\rc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
  // A break ends a line and does not begin one: the first CR LF ends "a", the second ends an empty
  // line, and no third line follows.
  EXPECT_EQ(Utf8Lines(u"a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(Utf8Lines(u"\r\n"), std::vector<std::string>{""});
  EXPECT_EQ(Utf8Lines(u"a\n\rb"), (std::vector<std::string>{"a", "", "b"}));  // LF CR is two breaks
}

struct NameCase {
  std::u16string_view name;
  bool posix;
  bool windows;
};

TEST(IsValidFileName, KeepsEachSystemsRules) {
  // Windows device names are refused in any letter case and also before an extension or a space,
  // but only as whole names with one digit from 1 to 9: COM1 fails, while COM0, COM10 and CONSOLE
  // pass. The name with a zero needs its explicit length, as a plain literal would end at the
  // zero.
  const NameCase cases[] = {
      {u"a.txt", true, true},        {u"淺 ö.txt", true, true},    {u"😀", true, true},
      {u"", false, false},           {u".", false, false},         {u"..", false, false},
      {u"...", true, false},         {u"a/b", false, false},       {u"a\\b", true, false},
      {u"a:b", true, false},         {u"a<b>", true, false},       {u"\"q\"", true, false},
      {u"a|b", true, false},         {u"a?", true, false},         {u"*.txt", true, false},
      {u"tab\there", true, false},   {u"end.", true, false},       {u"end ", true, false},
      {u"CON", true, false},         {u"con.txt", true, false},    {u"Nul .txt", true, false},
      {u"COM1", true, false},        {u"lpt9.log", true, false},   {u"COM0", true, true},
      {u"CONSOLE", true, true},      {u"COM10", true, true},       {u".hidden", true, true},
      {std::u16string_view(u"a\0b", 3), false, false},
      {u"\xD83D", false, true},  // a lone high surrogate: no UTF-8 name holds one
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsValidFileName(c.name, NameRules::kPosix), c.posix) << ToUtf8(c.name);
    EXPECT_EQ(IsValidFileName(c.name, NameRules::kWindows), c.windows) << ToUtf8(c.name);
  }
}

// A drop of files in a folder of their own.
class DropOnDisk : public ::testing::Test {
 protected:
  // The content defaults to "x" because many tests look at names alone; a test gives its own where
  // it must tell files apart.
  platform::Path File(const std::string& name, std::string_view content = "x") const {
    return platform::PathFromText(folder_.Write(name, content));
  }
  platform::Path In(const std::string& name) const { return platform::PathFromText(folder_.path() + name); }
  bool Exists(const std::string& name) const { return platform::EntryExists(In(name)); }
  // Keeps ListFolder's order without sorting, so expected lists must be written in it: ASCII names
  // first, then 乾隆 (UTF-8 from E4) before 們 (from E5).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : platform::ListFolder(platform::PathFromText(folder_.path()))) {
      names.push_back(entry.name);
    }
    return names;
  }

  TempDir folder_;
};

TEST_F(DropOnDisk, RenamesEachChangedItemToItsLineAndKnowsItByItsNewName) {
  DroppedItems items({File("乾隆.txt", "1"), File("a.txt", "2"), File("們.txt", "3")});
  const RenamePlan plan = items.Plan(u"乾隆.txt\r\nb.txt\r\n们.txt\r\n");
  ASSERT_EQ(plan.refusal, u"");
  ASSERT_EQ(plan.renames.size(), 2u);  // the unchanged first line is skipped
  EXPECT_EQ(ToUtf8(ConfirmationText(plan)), "将 2 项改名：\na.txt → b.txt\n們.txt → 们.txt");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "乾隆.txt", "們.txt"}));  // nothing yet

  EXPECT_EQ(items.CarryOut(plan), u"");
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.txt", "乾隆.txt", "们.txt"}));
  EXPECT_EQ(platform::ReadRegularFile(In("们.txt")), "3");
  // paths() keeps the order of the drop, so index 1 is still the item that was a.txt.
  EXPECT_EQ(items.paths()[1], In("b.txt"));

  // The same text again changes nothing; a second rename starts from the new names.
  EXPECT_EQ(ToUtf8(items.Plan(u"乾隆.txt\r\nb.txt\r\n们.txt").refusal), "框中的名字都与拖放的名字相同，没有要改的。");
  // Works only if the first CarryOut updated the item's path: a.txt is gone by now, and the file
  // to rename is b.txt.
  EXPECT_EQ(items.CarryOut(items.Plan(u"乾隆.txt\r\nc.txt\r\n们.txt")), u"");
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.txt", "乾隆.txt", "们.txt"}));
}

TEST_F(DropOnDisk, AFolderDroppedWithItsSeparatorIsRenamedToo) {
  testing::MakeFolder(folder_.path() + "資料");
  // Nothing follows the final separator, so the name to replace has to be found before it; the new
  // name must not land inside the folder.
  DroppedItems items({platform::PathFromText(folder_.path() + "資料/")});
  EXPECT_EQ(items.CarryOut(items.Plan(u"资料\r\n")), u"");
  EXPECT_EQ(Names(), std::vector<std::string>{"资料"});
}

struct RefusedCase {
  const char* what;
  std::u16string_view text;
  // The whole message is compared, so a change of its wording has to be made here too.
  std::string refusal;
};

TEST_F(DropOnDisk, RefusesAPlanThatCannotBeCarriedOutWholeAndSaysWhy) {
  File("a.txt");
  File("b.txt");
  File("taken.txt");
  const RefusedCase cases[] = {
      {"a line too few", u"x.txt\r\n", "框中有 1 行，拖放的是 2 项：行数须与项数相同。没有改名。"},
      {"a line too many", u"x.txt\r\ny.txt\r\nz.txt\r\n", "框中有 3 行，拖放的是 2 项：行数须与项数相同。没有改名。"},
      {"an empty line", u"x.txt\r\n\r\n", "第 2 行是空的。没有改名。"},
      {"a separator", u"x/y.txt\r\nb.txt", "第 1 行“x/y.txt”不能作文件名。没有改名。"},
      {"a dot", u".\r\nb.txt", "第 1 行“.”不能作文件名。没有改名。"},
      {"a name that exists", u"a.txt\r\ntaken.txt", "第 2 行的“taken.txt”已经存在。没有改名。"},
      {"another item's name", u"b.txt\r\nb.txt", "第 1 行的“b.txt”已经存在。没有改名。"},
      {"the same new name twice", u"x.txt\r\nx.txt", "第 1 行和第 2 行是同一个名字“x.txt”。没有改名。"},
  };
  for (const RefusedCase& c : cases) {
    // The files are written once, before the loop, and serve all cases because a refused plan
    // leaves them alone; the items are built anew each time.
    DroppedItems items({In("a.txt"), In("b.txt")});
    const RenamePlan plan = items.Plan(c.text);
    EXPECT_EQ(ToUtf8(plan.refusal), c.refusal) << c.what;
    // The refusal is what marks a plan as refused. Its list of renames need not be empty, so look
    // at the refusal first.
    EXPECT_TRUE(plan.renames.empty() || !plan.refusal.empty()) << c.what;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "taken.txt"})) << c.what;
  }
}

// Where names ignore letter case, the item itself is no name that is taken.
// (Wine's file system keeps the old letter case, so only the plan and the
// rename's success are asked here.)
TEST_F(DropOnDisk, AChangeOfLetterCaseAloneIsARename) {
  DroppedItems items({File("readme.txt")});
  const RenamePlan plan = items.Plan(u"README.txt");
  ASSERT_EQ(plan.refusal, u"");
  ASSERT_EQ(plan.renames.size(), 1u);
  EXPECT_EQ(items.CarryOut(plan), u"");
  // The item must be known by its new spelling, even where the file system treats both as the same
  // name.
  EXPECT_EQ(items.paths()[0], In("README.txt"));
}

TEST_F(DropOnDisk, ARootGetsNoName) {
#ifdef _WIN32
  const platform::Path root(L"C:\\");
  const std::string shown = "C:\\";
#else
  const platform::Path root("/");
  const std::string shown = "/";
#endif
  DroppedItems items({root});
  // "root" would be a valid file name: the refusal is about the item, which is shown as the root
  // itself because it has no last part.
  EXPECT_EQ(ToUtf8(items.Plan(u"root").refusal), "第 1 行：“" + shown + "”是根目录，不能改名。没有改名。");
}

TEST_F(DropOnDisk, ARenameThatFailsLeavesTheOthersGoingOnAndIsListed) {
  DroppedItems items({File("1.txt"), File("2.txt"), File("3.txt")});
  const RenamePlan plan = items.Plan(u"一.txt\r\n二.txt\r\n三.txt\r\n");
  ASSERT_EQ(plan.refusal, u"");
  // Between the plan and the renames, the second file goes and a third name is taken.
  std::filesystem::remove(In("2.txt"));
  // Written with content other than the default "x", so that the read below can tell whether 3.txt
  // replaced it.
  File("三.txt", "kept");
  const std::string message = ToUtf8(items.CarryOut(plan));
  // Only the count line is compared whole. The checks for the two failures stop at the colon,
  // which leaves the wording of the reason open, and begin with a line break so that each must
  // start a line of its own.
  EXPECT_EQ(message.substr(0, message.find('\n')), "1 项已改名，2 项没能改名：") << message;
  EXPECT_NE(message.find("\n2.txt → 二.txt："), std::string::npos) << message;
  EXPECT_NE(message.find("\n3.txt → 三.txt："), std::string::npos) << message;
  EXPECT_EQ(Names(), (std::vector<std::string>{"3.txt", "一.txt", "三.txt"}));
  EXPECT_EQ(platform::ReadRegularFile(In("三.txt")), "kept");  // never replaced
  // Only the rename that was made changes what the item is known by.
  EXPECT_EQ(items.paths()[0], In("一.txt"));
  EXPECT_EQ(items.paths()[2], In("3.txt"));
}

TEST(ConfirmationText, ShowsTheFirstFiveRenamesAndHowManyMore) {
  RenamePlan plan;
  for (int i = 1; i <= 7; ++i) {
    // One digit for each name, so the loop must stay below 10. The sum is an int and needs the
    // cast back to char16_t.
    const std::u16string digit(1, static_cast<char16_t>(u'0' + i));
    // Filled in by hand, with no files behind it; the two empty fields play no part in the
    // expected text.
    plan.renames.push_back({static_cast<std::size_t>(i - 1), digit, u"n" + digit, {}, {}});
  }
  // Seven renames less the five shown leave the 2 of the last line.
  EXPECT_EQ(ToUtf8(ConfirmationText(plan)),
            "将 7 项改名：\n1 → n1\n2 → n2\n3 → n3\n4 → n4\n5 → n5\n……另有 2 项");
}

}  // namespace
}  // namespace fanjian
