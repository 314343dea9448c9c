// The stream converter, fed through its byte interfaces: its output is that
// of converting the whole text at once wherever the reads end, what has
// arrived up to a line break is written when the input waits, and the output
// is written while it is produced.
#include "engine/convert_stream.h"

#include "engine/unicode_converter.h"
#include "text/utf8.h"
#include "support/plain_model.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::Gbk;
using testing::ToUtf8;

// Gives the text in the pieces it was cut into, one piece a read; a piece
// longer than the reader's buffer fills it (a full read) and goes on at the
// next read. With `waits`, the source has nothing more at once at each cut,
// as a slow pipe has.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view text, std::vector<std::size_t> cuts, bool waits)
      : text_(text), cuts_(std::move(cuts)), waits_(waits) {
    cuts_.push_back(text.size());
  }
  std::size_t Read(std::span<char> buffer) override {
    while (cuts_[next_cut_] <= pos_ && next_cut_ + 1 < cuts_.size()) ++next_cut_;
    const std::size_t got = std::min(cuts_[next_cut_] - pos_, buffer.size());
    std::copy_n(text_.data() + pos_, got, buffer.data());
    pos_ += got;
    return got;
  }
  bool Ready() override { return !waits_ || pos_ != cuts_[next_cut_]; }

 private:
  std::string_view text_;
  std::vector<std::size_t> cuts_;
  bool waits_;
  std::size_t next_cut_ = 0;
  std::size_t pos_ = 0;
};

// Keeps what is written, and what had been written at each flush.
class RecordingSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    out += bytes;
    largest_write = std::max(largest_write, bytes.size());
  }
  void Flush() override { flushed.push_back(out); }

  std::string out;
  std::vector<std::string> flushed;
  std::size_t largest_write = 0;
};

class ConvertStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names that reach the padding ('@' fillers) at the end of a text, and
    // names of two to four characters that overlap.
    table_.SetText(Gbk("乾=干\r\n乾隆=乾隆\r\n乾隆年間=乾隆年间\r\n隆年間=隆年间\r\n們=们\r\n們@=X\r\nab@@=Y\r\n"
                       "a@@@=Z\r\n頭髮=头发\r\n間=间\r\n"));
  }

  std::string Whole(std::string_view text) const { return ToUtf8(UnicodeConverter::ConvertAll(FromUtf8(text), table_)); }

  std::string Streamed(std::string_view text, std::vector<std::size_t> cuts, bool waits) const {
    PieceSource source(text, std::move(cuts), waits);
    RecordingSink sink;
    ConvertStream(source, table_, sink);
    return sink.out;
  }

  THashedStringList table_;
};

TEST_F(ConvertStreamTest, EveryCutGivesTheOutputOfTheWholeText) {
  // Lengths of every residue modulo four, line breaks (LF, CR LF, CR) next to
  // names, names that match only with the padding, and one- to four-byte
  // UTF-8 (an emoji is a surrogate pair).
  const std::string texts[] = {
      "乾隆年間\n們",   "ab\nab",      "x\r\nab",         "們\n們",      "😀乾\n隆年間\r\nab", "頭\n髮",
      "a\n\na",         "乾隆\r年間\r", "\n乾隆年間\n們@", "ö們\n\nxa", "隆年間\n",           "乾\r\n",
  };
  for (const bool waits : {false, true}) {
    for (const std::string& text : texts) {
      const std::string whole = Whole(text);
      for (std::size_t i = 0; i <= text.size(); ++i) {
        EXPECT_EQ(Streamed(text, {i}, waits), whole) << text << " cut at " << i << (waits ? ", waiting" : "");
        for (std::size_t j = i; j <= text.size(); ++j) {
          EXPECT_EQ(Streamed(text, {i, j}, waits), whole)
              << text << " cut at " << i << " and " << j << (waits ? ", waiting" : "");
        }
      }
      std::vector<std::size_t> every_byte(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) every_byte[i] = i + 1;
      EXPECT_EQ(Streamed(text, every_byte, waits), whole) << text << " a byte at a time" << (waits ? ", waiting" : "");
    }
  }
}

TEST_F(ConvertStreamTest, FullAndShortReadsOfALongText) {
  const char* const pieces[] = {"乾隆年間", "隆年間", "乾隆", "們", "乾", "頭髮", "ab", "a", "x", "ö", "😀", "\r\n", "\n", "中文"};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < 512 * 1024) text += pieces[random() % std::size(pieces)];
  text += "ab";
  const std::string whole = Whole(text);

  EXPECT_TRUE(Streamed(text, {}, false) == whole) << "full reads only";
  std::vector<std::size_t> cuts;
  for (std::size_t pos = 0; pos < text.size(); pos += random() % 100'000) cuts.push_back(pos);
  EXPECT_TRUE(Streamed(text, cuts, false) == whole) << "full and short reads";
  EXPECT_TRUE(Streamed(text, cuts, true) == whole) << "full and short reads, waiting after each short one";
}

TEST_F(ConvertStreamTest, ATableOfPhrasesGivesThePlainModelsOutput) {
  // Longer names begin with 2,000 characters, well over a thousand: the
  // converter then asks at every character whether a name begins there.
  std::string table = "乾=干\r\n乾隆=乾隆\r\n乾隆年間=乾隆年间\r\n們=们\r\n間=间\r\nab@@=Y\r\n";
  std::vector<std::string> pieces = {"乾隆年間", "乾隆", "們", "間", "ab", "x", "ö", "😀", "\r\n", "\n", "中"};
  for (char16_t i = 0; i < 2000; ++i) {
    const std::u16string first(1, static_cast<char16_t>(0x5000 + i));
    std::u16string name = first + static_cast<char16_t>(0x9F00 + i % 64);
    if (i % 3 == 0) name += u'隆';
    table += ToUtf8(name) + "=" + (i % 2 == 0 ? "甲" : "甲乙") + "\r\n";
    if (i % 50 == 0) {
      pieces.push_back(ToUtf8(name));                 // the name
      pieces.push_back(ToUtf8(first));                // its first character alone
      pieces.push_back(ToUtf8(first) + "乾");         // with another after it
      pieces.push_back(ToUtf8(name.substr(0, 2)));    // a name's first pair, where its name has three
    }
  }
  table_.SetText(Gbk(table));

  std::mt19937 random(11);
  std::string text;
  while (text.size() < 64 * 1024) text += pieces[random() % pieces.size()];
  std::string ansi;
  std::u16string wide;
  model::Model(Gbk(table)).Convert(FromUtf8(text), ansi, wide);
  const std::string expected = ToUtf8(wide);

  EXPECT_TRUE(Streamed(text, {}, false) == expected) << "full reads only";
  std::vector<std::size_t> cuts;
  for (std::size_t pos = 0; pos < text.size(); pos += random() % 5000) cuts.push_back(pos);
  EXPECT_TRUE(Streamed(text, cuts, true) == expected) << "short reads, waiting after each";
  EXPECT_TRUE(Whole(text) == expected) << "as wide text";
}

TEST_F(ConvertStreamTest, WaitingInputIsWrittenUpToItsLastLineBreak) {
  const std::string text = "們\n乾隆年\r\n間們a";
  PieceSource source(text, {4, 7, 15}, true);  // "們\n" | "乾" | "隆年\r\n" | "間們a"
  RecordingSink sink;
  ConvertStream(source, table_, sink);
  ASSERT_GE(sink.flushed.size(), 4u);
  EXPECT_EQ(sink.flushed[0], "们\n");
  EXPECT_EQ(sink.flushed[1], "们\n");  // "乾" waits for what follows
  EXPECT_EQ(sink.flushed[2], "们\n乾隆年\r\n");
  EXPECT_EQ(sink.flushed.back(), "们\n乾隆年\r\n间们a");
  EXPECT_EQ(sink.out, Whole(text));
}

TEST_F(ConvertStreamTest, LongValuesAreWrittenInBoundedSlices) {
  THashedStringList table;
  const std::string value(4 << 20, 'v');
  table.SetText(Gbk("們=") + value + "\r\n");
  const std::string text = "們們們們們們們們們們x";

  PieceSource source(text, {}, false);
  RecordingSink sink;
  ConvertStream(source, table, sink);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += value;
  expected += "x";
  EXPECT_TRUE(sink.out == expected);
  EXPECT_LE(sink.largest_write, std::size_t{1} << 20);
}

TEST_F(ConvertStreamTest, OneCacheForManyInputsGivesEachItsOwnOutput) {
  // Results learned from one input (short and long values, characters that
  // stay, matched phrases) serve the next; an input cut short by an error
  // leaves nothing behind that changes the next one's output.
  table_.SetText(Gbk("乾=干\r\n乾隆年間=乾隆年间\r\n們=们們們們們\r\n們@=X\r\n頭髮=头发\r\n間=间\r\n"));
  const std::string texts[] = {"們乾隆年間x", "😀們\n頭髮", "乾\xff", "ö們們\n們", "頭髮乾間", "們乾隆年間x"};
  ConversionCache cache(table_);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      PieceSource source(text, {3}, round == 1);
      RecordingSink sink;
      try {
        ConvertStream(source, cache, sink);
        EXPECT_EQ(sink.out, Whole(text)) << text;
      } catch (const InvalidUtf8Error& error) {
        EXPECT_EQ(error.Offset(), text.find('\xff')) << text;
      }
    }
  }
}

TEST_F(ConvertStreamTest, InvalidUtf8GivesTheOffsetOfItsFirstBadByte) {
  struct Case {
    std::string text;
    std::size_t offset;
  } const cases[] = {{"ok\xff", 2}, {"\xe4\xb8\xad\xc0\x80", 3}, {"a\xe4\xb8", 1}};
  for (const Case& c : cases) {
    PieceSource source(c.text, {1}, true);
    RecordingSink sink;
    try {
      ConvertStream(source, table_, sink);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const InvalidUtf8Error& error) {
      EXPECT_EQ(error.Offset(), c.offset) << c.text;
      EXPECT_EQ(std::string(error.what()), "invalid UTF-8 at byte " + std::to_string(c.offset));
    }
  }
}

}  // namespace
}  // namespace fanjian
