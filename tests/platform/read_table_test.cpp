// Where a table's text ends, and reading it from disk: to the first zero
// byte (a zero code unit after a UTF-16 byte-order mark), however large the
// file, in reads and memory that follow the text and not the file's size.
#include "platform/file_system.h"
#include "platform/text_end.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A file that says it holds 1 TiB, one entry and then zeros, read through
// ReadTextOf: the reads stop after the block that holds the first zero, and
// the buffer never grows towards the size. No disk holds that file, so the
// reader hands out its bytes itself and fails the test at a read far past
// the entry.
TEST(ReadTextOf, StopsAtTheFirstZeroByteOfATerabyte) {
  constexpr std::size_t kSize = std::size_t{1} << 40;
  constexpr std::string_view kEntry = "x=1\r\n";
  std::size_t handed_out = 0;
  const std::string text = platform::ReadTextOf(kSize, [&](char* into, std::size_t count, std::size_t offset) {
    if (offset > (std::size_t{16} << 20)) {
      ADD_FAILURE() << "read at byte " << offset << ", past the first zero at byte " << kEntry.size();
      return std::size_t{0};
    }
    const std::size_t got = std::min(count, kSize - offset);
    std::fill_n(into, got, '\0');
    if (offset < kEntry.size()) kEntry.substr(offset).copy(into, got);
    handed_out += got;
    return got;
  });
  EXPECT_EQ(text, kEntry);
  EXPECT_LE(handed_out, std::size_t{1} << 20);
}

#ifndef _WIN32
// The bytes that this process has read so far, as Linux counts them (rchar).
std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}
#endif

// A real file of 64 MiB that is one entry and then zeros: its text is the
// entry, read to the first zero byte and no further. The size stays far
// below the free space of a small disk (where sparse files are missing, or
// Wine refuses a file larger than the free space); what proves the point is
// the count of bytes read, which does not depend on the size. Windows keeps
// no such count under Wine: there the converter's shell test counts its
// reads from outside.
TEST(ReadRegularFile, StopsAtTheFirstZeroByteOfALargeFile) {
  TempDir dir;
  const std::string path = dir.Write("zeros.txt", "x=1\r\n");
  std::filesystem::resize_file(std::filesystem::u8path(path), std::uintmax_t{64} << 20);
#ifndef _WIN32
  const std::uint64_t before = BytesReadSoFar();
#endif
  EXPECT_EQ(platform::ReadRegularFile(platform::PathFromText(path)), "x=1\r\n");
#ifndef _WIN32
  EXPECT_LT(BytesReadSoFar() - before, std::uint64_t{4} << 20) << "bytes read of a 64 MiB file whose text is 5 bytes";
#endif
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
