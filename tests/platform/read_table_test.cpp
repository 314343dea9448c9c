// Where a table's text ends, and reading it from disk: to the first zero
// byte (a zero code unit after a UTF-16 byte-order mark), however large the
// file, in memory that follows the text and not the file's size.
#include "platform/file_system.h"
#include "platform/text_end.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fanjian {
namespace {

using namespace std::string_view_literals;
using testing::TempDir;

struct TextEndCase {
  const char* what;
  std::string_view bytes;
  std::size_t from;
  std::size_t end;  // npos: no end yet
};

class TextEndTest : public ::testing::TestWithParam<TextEndCase> {};

TEST_P(TextEndTest, FindsTheEnd) {
  const TextEndCase& c = GetParam();
  EXPECT_EQ(platform::FindTextEnd(c.bytes, c.from), c.end) << c.what;
}

constexpr std::size_t kNone = std::string_view::npos;

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEndTest,
    ::testing::Values(TextEndCase{"no zero", "x=1\r\ny=2"sv, 0, kNone},
                      TextEndCase{"a zero byte", "x=1\0y=2"sv, 0, 3},
                      TextEndCase{"a zero first", "\0x=1"sv, 0, 0},
                      TextEndCase{"looked for from a later byte", "x=1\0y=2\0"sv, 4, 7},
                      TextEndCase{"UTF-8 mark: a zero byte ends", "\xEF\xBB\xBFx\0y"sv, 0, 4},
                      TextEndCase{"UTF-16 LE: zero bytes inside units", "\xFF\xFEx\0=\0" "1\0"sv, 0, kNone},
                      TextEndCase{"UTF-16 LE: a zero unit ends", "\xFF\xFEx\0=\0\0\0y\0"sv, 0, 6},
                      TextEndCase{"UTF-16 BE: a zero unit ends", "\xFE\xFF\0x\0\0\0y"sv, 0, 4},
                      TextEndCase{"UTF-16: zero bytes across units are no end", "\xFF\xFE\x01\0\0\x02"sv, 0, kNone},
                      TextEndCase{"UTF-16: from an odd byte", "\xFF\xFEx\0\0\0"sv, 5, 4},
                      TextEndCase{"UTF-16: half a unit waits", "\xFF\xFEx\0\0"sv, 0, kNone},
                      TextEndCase{"a lone FF may start a mark", "\xFF"sv, 0, kNone},
                      TextEndCase{"FF then zero is no mark", "\xFF\0"sv, 0, 1}),
    [](const ::testing::TestParamInfo<TextEndCase>& info) { return "Case" + std::to_string(info.index); });

// A file of `size` bytes that begins with `text` (zeros after it, sparse
// where the file system allows).
std::string SparseFile(const TempDir& dir, const std::string& name, std::string_view text, std::uintmax_t size) {
  const std::string path = dir.Write(name, text);
  std::filesystem::resize_file(std::filesystem::u8path(path), size);
  return path;
}

TEST(ReadRegularFile, StopsAtTheFirstZeroByteOfAHugeFile) {
  TempDir dir;
  // 64 GB that are one line and then zeros: read in a moment, in little memory.
  const std::string path = SparseFile(dir, "huge.txt", "x=1\r\n", std::uintmax_t{64} << 30);
  EXPECT_EQ(platform::ReadRegularFile(platform::PathFromText(path)), "x=1\r\n");
}

TEST(ReadRegularFile, KeepsAUtf16TableToItsZeroUnit) {
  TempDir dir;
  const std::string path = dir.Write("utf16.txt", "\xFF\xFEx\0=\0" "1\0\0\0y\0"sv);
  EXPECT_EQ(platform::ReadRegularFile(platform::PathFromText(path)), "\xFF\xFEx\0=\0" "1\0"sv);
}

TEST(ReadRegularFile, ReadsALargeFileWhole) {
  TempDir dir;
  std::string text;
  for (int i = 0; text.size() < (5u << 20); ++i) text.append("K").append(std::to_string(i)).append("=V\r\n");
  const std::string path = dir.Write("large.txt", text);
  EXPECT_EQ(platform::ReadRegularFile(platform::PathFromText(path)), text);
}

}  // namespace
}  // namespace fanjian
