// fanjian-convert reads its input in 64 KiB pieces and converts them as they
// come: its output must be that of converting the whole text at once, where
// pieces end inside UTF-8 sequences, inside surrogate pairs and inside
// matches, at every code-unit offset modulo four.
#include "app/conversion_command.h"
#include "engine/unicode_converter.h"
#include "text/utf8.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::Gbk;
using testing::ToUtf8;
using testing::TempDir;

constexpr std::size_t kPieceBytes = 1 << 16;  // as fanjian-convert reads

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds the code-unit offsets modulo four at which the input's pieces end.
void AddPieceEndResidues(std::string_view utf8, std::set<std::size_t>& residues) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
    if (pos % kPieceBytes == 0 && pos > 0) residues.insert(units % 4);
    auto byte = static_cast<unsigned char>(utf8[pos]);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
}

TEST(Streaming, ConverterOutputEqualsTheWholeTextConverted) {
  TempDir dir;
  const std::string table_path = dir.Write(
      "table.txt", Gbk("乾=干\r\n乾隆=乾隆\r\n乾隆年間=乾隆年间\r\n隆年間=隆年间\r\n們=们\r\n們@=X\r\nab@@=Y\r\n"
                       "頭髮=头发\r\n間=间\r\n"));
  THashedStringList table;
  table.LoadFromFile(table_path);

  // Dense in names of two to four characters, with one-, two-, three- and
  // four-byte UTF-8 between them.
  const char* const pieces[] = {"乾隆年間", "隆年間", "乾隆", "們", "乾", "頭髮", "ab", "x", "ö", "😀", "\r\n", "中文"};
  std::mt19937 random(42);
  std::string base;
  while (base.size() < 1024 * 1024) base += pieces[random() % std::size(pieces)];

  std::string command = FANJIAN_CONVERT " --table " + table_path + " -o " + dir.path() + "out.txt";
  std::string expected;
  std::set<std::size_t> residues;
  for (int shift = 0; shift < 4; ++shift) {
    const std::string input = std::string(shift, 'x') + base + (shift % 2 ? "們" : "ab");
    const std::string name = dir.Write("in" + std::to_string(shift) + ".txt", input);
    AddPieceEndResidues(input, residues);
    command += " " + name;
    expected += ToUtf8(UnicodeConverter::ConvertAll(FromUtf8(input), table));
  }
  EXPECT_EQ(residues.size(), 4u);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(ReadFile(dir.path() + "out.txt") == expected);

  // Through a pipe the pieces are as long as the pipe gives them.
  const std::string piped = "cat " + dir.path() + "in1.txt | " FANJIAN_CONVERT " --table " + table_path +
                            " > " + dir.path() + "piped.txt";
  ASSERT_EQ(std::system(piped.c_str()), 0) << piped;
  EXPECT_TRUE(ReadFile(dir.path() + "piped.txt") ==
              ToUtf8(UnicodeConverter::ConvertAll(FromUtf8(ReadFile(dir.path() + "in1.txt")), table)));
}

}  // namespace
}  // namespace fanjian
