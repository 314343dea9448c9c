/*
 * Converts real files in temporary folders through DropConversion and checks the counts, the
 * report and the bytes left on disk. The fixture keeps the table in one folder and the dropped
 * files in another. A test writes its files, builds a DropConversion from their paths and then
 * hands the table's folder to Convert, which is the step that rewrites files.
 */
#include "app/drop_conversion.h"

#include "platform/file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::Gbk;
using testing::MakeFolder;
using testing::TempDir;
using testing::ToUtf8;

// The report's lines, each refusal's cut after "not UTF-8 at byte N": the
// hint after it depends on the encodings the system has.
std::vector<std::string> ReportLines(std::u16string_view report) {
  std::vector<std::string> lines;
  std::istringstream in(ToUtf8(report));
  for (std::string line; std::getline(in, line);) {
    const std::size_t hint = line.find(" (GB");
    // Both marks must be present, so the count line and a refusal without a hint pass whole.
    if (line.find(": not UTF-8 at byte ") != std::string::npos && hint != std::string::npos) line.resize(hint);
    lines.push_back(line);
  }
  return lines;
}

// Of the characters in 他們 only 們 has an entry, so 他 stays; abc has none at all and counts as
// unchanged.
constexpr char kTable[] = "們=们\r\n間=间\r\n";

// A table's folder (as the executable's) and a folder of files dropped from it.
class DroppedFilesOnDisk : public ::testing::Test {
 protected:
  // Runs before each test, so Convert below finds a table; the test without one passes an empty
  // folder of its own.
  DroppedFilesOnDisk() { table_folder_.Write("Big5_GB.txt", Gbk(kTable)); }
  platform::Path File(const std::string& name, std::string_view content) const {
    return platform::PathFromText(files_.Write(name, content));
  }
  // Builds a path and creates nothing. The name is appended directly, so the folder's path has to
  // end with a separator.
  platform::Path In(const std::string& name) const { return platform::PathFromText(files_.path() + name); }
  std::string Read(const std::string& name) const {
    // Binary mode keeps Windows from translating line breaks, so tests compare the bytes that are
    // on disk.
    std::ifstream in(In(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Path(const std::string& name) const { return files_.path() + name; }
  DropConversionResult Convert(const DropConversion& conversion) const {
    return conversion.Convert(platform::PathFromText(table_folder_.path()));
  }

  TempDir table_folder_;
  TempDir files_;
};

TEST_F(DroppedFilesOnDisk, ConvertsEachFileInPlaceInItsOwnEncodingAndReportsTheCounts) {
  const DropConversion conversion({File("utf8.txt", "他們\n"), File("bom.txt", "\xEF\xBB\xBF時間"),
                                   File("utf16.txt", std::string("\xFF\xFE\x11\x50", 4)),
                                   File("same.txt", "abc"), File("gbk.txt", Gbk("他們"))});
  EXPECT_EQ(conversion.FileCount(), 5u);
  EXPECT_EQ(ToUtf8(conversion.Question()), "将 5 个文件的内容繁转简：就地改写，各自保持原来的编码。");
  EXPECT_EQ(Read("utf8.txt"), "他們\n");  // nothing before it is run

  const DropConversionResult result = Convert(conversion);
  EXPECT_FALSE(result.missing_table_message);
  // In GBK 他 is CB FB: CB could begin a two-byte UTF-8 character but FB cannot continue one, so
  // the offset is 1, not 0.
  EXPECT_EQ(ReportLines(result.report), (std::vector<std::string>{"已转换 3 个文件，1 个没有变化，1 个被拒绝。", "没有转换：",
                                                                 Path("gbk.txt") + ": not UTF-8 at byte 1"}));
  EXPECT_EQ(Read("utf8.txt"), "他们\n");
  EXPECT_EQ(Read("bom.txt"), "\xEF\xBB\xBF時间");
  // After the FF FE mark, 11 50 is 們 (U+5011) in little-endian order and EC 4E is 们 (U+4EEC).
  EXPECT_EQ(Read("utf16.txt"), std::string("\xFF\xFE\xEC\x4E", 4));
  EXPECT_EQ(Read("same.txt"), "abc");
  EXPECT_EQ(Read("gbk.txt"), Gbk("他們"));  // refused: left as it was
}

// A folder stands for the files under it, as with fanjian-convert -i -r:
// what is not text there is skipped, and links are not followed.
TEST_F(DroppedFilesOnDisk, AFolderStandsForItsFilesAndWhatIsNotTextThereIsSkipped) {
  MakeFolder(files_.path() + "資料");
  MakeFolder(files_.path() + "資料/下");
  File("資料/下/a.txt", "們");
  // 們 takes three bytes in UTF-8; the explicit length 4 keeps the zero byte after it, where a
  // plain literal would stop.
  File("資料/zero.dat", std::string("們\0", 4));
  File("資料/gbk.txt", Gbk("們"));
  File("outside.txt", "們");
#ifndef _WIN32
  ASSERT_EQ(::symlink(Path("outside.txt").c_str(), Path("資料/link.txt").c_str()), 0);
#endif
  const DropConversion conversion({In("資料/")});
  // Counts a.txt and the two files that turn out not to be text, but not the link.
  EXPECT_EQ(conversion.FileCount(), 3u);

  const DropConversionResult result = Convert(conversion);
  // GBK bytes are refused when the file itself is dropped, but only skipped when found in a
  // folder, so no list of refusals follows.
  EXPECT_EQ(ToUtf8(result.report), "已转换 1 个文件，0 个没有变化，0 个被拒绝，2 个不是文本，跳过。");
  EXPECT_EQ(Read("資料/下/a.txt"), "们");
  EXPECT_EQ(Read("資料/zero.dat"), std::string("們\0", 4));
  EXPECT_EQ(Read("資料/gbk.txt"), Gbk("們"));
  EXPECT_EQ(Read("outside.txt"), "們");
}

TEST_F(DroppedFilesOnDisk, TheReportNamesTheFirstFiveRefusalsThenHowManyMore) {
  const std::vector<std::string> refused = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"};
  std::vector<platform::Path> items;
  for (const std::string& name : refused) items.push_back(File(name, Gbk("們")));
  // Dropped after the seven refusals, to show that they do not stop the files behind them.
  items.push_back(File("h.txt", "們"));
  std::vector<std::string> expected = {"已转换 1 个文件，0 个没有变化，7 个被拒绝。", "没有转换："};
  for (std::size_t i = 0; i < 5; ++i) expected.push_back(Path(refused[i]) + ": not UTF-8 at byte 0");
  expected.push_back("……另有 2 项");
  EXPECT_EQ(ReportLines(Convert(DropConversion(items)).report), expected);
}

TEST_F(DroppedFilesOnDisk, WithoutATableNothingIsConverted) {
  File("a.txt", "們");
  TempDir empty;
  const DropConversionResult result = DropConversion({In("a.txt")}).Convert(platform::PathFromText(empty.path()));
  // An ASSERT, because the next line dereferences the message.
  ASSERT_TRUE(result.missing_table_message);
  EXPECT_EQ(*result.missing_table_message, empty.path() + "Big5_GB.txt 文件不存在！");
  EXPECT_EQ(Read("a.txt"), "們");
}

TEST_F(DroppedFilesOnDisk, AnEmptyFolderHoldsNoFile) {
  MakeFolder(files_.path() + "empty");
  // An empty folder is accepted without an error and simply counts as 0 files.
  EXPECT_EQ(DropConversion({In("empty")}).FileCount(), 0u);
}

}  // namespace
}  // namespace fanjian
