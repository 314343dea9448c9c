// The converter of pieces on several threads against the stream converter on
// one: the same bytes, the same errors at the same places, nothing written
// from after an error, and a waiting input written up to its last line break.
// Pieces are made tiny here, so that texts of a few lines are cut into many,
// at every kind of place.
#include "engine/piece_stream.h"

#include "text/encoded_stream.h"
#include "text/text_encoding.h"
#include "engine/unicode_converter.h"
#include "text/utf8.h"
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

// Gives the text in reads of the sizes asked (then to the end in one); with
// `waits`, it has nothing more at once until its end, as a slow pipe.
class ReadsSource : public ByteSource {
 public:
  ReadsSource(std::string_view text, std::vector<std::size_t> reads, bool waits)
      : text_(text), reads_(std::move(reads)), waits_(waits) {}
  std::size_t Read(std::span<char> buffer) override {
    std::size_t want = next_ < reads_.size() ? reads_[next_++] : text_.size();
    want = std::min({want, buffer.size(), text_.size() - pos_});
    std::copy_n(text_.data() + pos_, want, buffer.data());
    pos_ += want;
    return want;
  }
  bool Ready() override { return !waits_ || pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::vector<std::size_t> reads_;
  bool waits_;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
};

// Keeps what is written, and at each flush what had been.
class KeepingSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override { flushed.push_back(out); }
  std::string out;
  std::vector<std::string> flushed;
};

TextEncoding Named(const char* name) { return *EncodingNamed(name); }

class PieceStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names that reach the '@' fillers, names of two to four characters
    // that overlap, long values.
    table_.SetText(Gbk("乾=干\r\n乾隆=乾隆\r\n乾隆年間=乾隆年间\r\n隆年間=隆年间\r\n們=们\r\n們@=X\r\nab@@=Y\r\n"
                       "a@@@=Z\r\n頭髮=头发\r\n間=间\r\n髮=发发发发发发\r\n"));
  }

  // A text of random lines: names across and next to line breaks (LF, CR
  // LF, CR), names that match with the fillers, one- to four-byte UTF-8.
  std::string RandomText(std::mt19937& random, std::size_t size) const {
    static const char* const kBits[] = {"乾隆年間", "隆年間", "乾隆", "們", "乾", "頭髮", "髮", "ab", "a", "x",
                                        "ö", "😀", "\r\n", "\n", "\r", "中", "們@", "\n\n"};
    std::string text;
    while (text.size() < size) text += kBits[random() % std::size(kBits)];
    return text;
  }

  // Random read sizes that cover `size` bytes.
  static std::vector<std::size_t> RandomReads(std::mt19937& random, std::size_t size, std::size_t most) {
    std::vector<std::size_t> reads;
    for (std::size_t total = 0; total < size;) {
      reads.push_back(1 + random() % most);
      total += reads.back();
    }
    return reads;
  }

  std::string OneThread(std::string_view text) const {
    ReadsSource source(text, {}, false);
    KeepingSink sink;
    ConvertStream(source, table_, sink);
    return sink.out;
  }

  THashedStringList table_;
};

TEST(PieceStreamCuts, OnlyALineFeedHasALineFeedsForm) {
  // Names are matched by their characters' upper-cased GBK forms, and no
  // name holds a line feed: so no other character may take its form, or a
  // span across a cut could match.
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  const PackedForm line_feed = code_page.UpperForm(u'\n');
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit != '\n') {
      ASSERT_NE(code_page.UpperForm(static_cast<char16_t>(unit)), line_feed) << unit;
    }
  }
  THashedStringList table;
  table.SetText("a\nb=x\r\nc\rd=y\r\n");
  EXPECT_EQ(table.IndexOfName("a\nb"), -1);
  EXPECT_EQ(table.IndexOfName("c\rd"), -1);
}

TEST_F(PieceStreamTest, PiecesGiveTheBytesOfOneThread) {
  std::mt19937 random(29);
  for (int round = 0; round < 120; ++round) {
    const std::string text = RandomText(random, 1 + random() % 3000);
    const std::string expected = OneThread(text);
    ASSERT_EQ(expected, ToUtf8(UnicodeConverter::ConvertAll(FromUtf8(text), table_)));
    for (const unsigned threads : {2u, 5u}) {
      const std::size_t piece = 1 + random() % 200;
      const bool waits = round % 3 == 0;
      SCOPED_TRACE(::testing::Message() << "round " << round << ", " << threads << " threads, pieces of " << piece
                                      << (waits ? ", waiting" : ""));
      PieceConverter pieces(table_, threads, piece);
      ConversionCache cache(table_);
      ReadsSource source(text, RandomReads(random, text.size(), 2 * piece), waits);
      KeepingSink sink;
      pieces.Convert(source, cache, sink);
      EXPECT_TRUE(sink.out == expected) << text;
    }
  }
}

TEST_F(PieceStreamTest, SeveralInputsAndEveryLengthOfTheLastLine) {
  // The fillers after the last piece follow from the code units of the
  // whole text: each residue modulo four, after pieces of every residue.
  PieceConverter pieces(table_, 3, 4);
  ConversionCache cache(table_);
  for (const char* head : {"", "a\n", "ab\n", "們們\n", "😀\r\n", "乾隆年間\n乾\r\n"}) {
    for (const char* tail : {"們", "x們", "ab", "xab", "a", "們a", "乾隆年間", "\n們"}) {
      std::string text;
      for (int i = 0; i < 5; ++i) text += head;
      text += tail;
      ReadsSource source(text, std::vector<std::size_t>(text.size(), 1), false);
      KeepingSink sink;
      pieces.Convert(source, cache, sink);
      EXPECT_EQ(sink.out, OneThread(text)) << text;
    }
  }
}

TEST_F(PieceStreamTest, AWaitingInputIsWrittenUpToItsLastLineBreak) {
  const std::string text = "們\n乾隆年\r\n間們a";
  PieceConverter pieces(table_, 3);
  ConversionCache cache(table_);
  ReadsSource source(text, {4, 3, 8}, true);  // "們\n" | "乾" | "隆年\r\n" | "間們a"
  KeepingSink sink;
  pieces.Convert(source, cache, sink);
  const std::vector<std::string> expected = {"们\n", "们\n乾隆年\r\n", "们\n乾隆年\r\n间们a"};
  EXPECT_EQ(sink.flushed, expected);
}

TEST_F(PieceStreamTest, InvalidUtf8IsFoundWhereOneThreadFindsIt) {
  std::mt19937 random(31);
  for (int round = 0; round < 150; ++round) {
    std::string text = RandomText(random, 1 + random() % 2000);
    // A bad byte, or a sequence cut by a line break, at a random character.
    std::size_t at = random() % text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    text.insert(at, round % 2 == 0 ? "\xFF" : "\xE4\xB8");
    std::size_t offset = 0;
    try {
      OneThread(text);
      FAIL() << "no error in " << text;
    } catch (const InvalidUtf8Error& error) {
      offset = error.Offset();
    }
    // Everything written is converted text from before the error: a line
    // feed in its place gives the same results before it.
    std::string before = OneThread(text.substr(0, at) + "\n");
    before.pop_back();
    const std::size_t piece = 1 + random() % 300;
    SCOPED_TRACE(::testing::Message() << "round " << round << ", pieces of " << piece);
    PieceConverter pieces(table_, 4, piece);
    ConversionCache cache(table_);
    ReadsSource source(text, RandomReads(random, text.size(), 2 * piece), round % 3 == 0);
    KeepingSink sink;
    try {
      pieces.Convert(source, cache, sink);
      ADD_FAILURE() << "no error in " << text;
    } catch (const InvalidUtf8Error& error) {
      EXPECT_EQ(error.Offset(), offset) << text;
    }
    EXPECT_TRUE(before.starts_with(sink.out)) << text << "\nwrote " << sink.out;
  }
}

TEST_F(PieceStreamTest, EncodingsMarksAndOutputErrorsAsOnOneThread) {
  // Each input as its encoding's sink writes it, with and without a mark.
  std::mt19937 random(37);
  struct Run {
    std::string out;
    std::string error;
  };
  auto run = [&](std::string_view bytes, const char* from, const char* to, unsigned threads,
                 std::size_t piece) {
    ReadsSource input(bytes, RandomReads(random, bytes.size(), 3 * piece), false);
    DecodingSource source(input, Named(from));
    KeepingSink output;
    EncodingSink sink(output, Named(to));
    PieceConverter pieces(table_, threads, piece);
    ConversionCache cache(table_);
    Run result;
    try {
      source.Start();
      sink.BeginInput(source.HadBom());
      pieces.Convert(source, cache, sink);
    } catch (const EncodingError& error) {
      result.error = error.what();
    }
    result.out = output.out;
    return result;
  };
  for (const char* from : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-16", "BIG5", "GBK"}) {
    for (const char* to : {"UTF-8", "UTF-16BE", "BIG5"}) {
      for (const bool mark : {false, true}) {
        // Big5 and GBK hold neither ö nor the emoji: the text for them has
        // only what both hold.
        const bool legacy = std::string_view(from) == "BIG5" || std::string_view(from) == "GBK";
        std::string text = RandomText(random, 500 + random() % 1500);
        if (legacy) {
          std::string kept;
          for (const char16_t unit : FromUtf8(text)) {
            if (unit != u'ö' && (unit < 0xD800 || unit > 0xDFFF)) kept += ToUtf8(std::u16string(1, unit));
          }
          text = kept;
        }
        if (mark && !legacy) text = "\xEF\xBB\xBF" + text;
        KeepingSink encoded;
        {
          EncodingSink encoder(encoded, Named(std::string_view(from) == "UTF-16" ? "UTF-16BE" : from));
          encoder.BeginInput(mark && !legacy);
          encoder.Write(mark && !legacy ? text.substr(3) : text);
          encoder.Flush();
        }
        SCOPED_TRACE(std::string(from) + " to " + to + (mark ? ", marked" : ""));
        const Run one = run(encoded.out, from, to, 1, kPieceBytes);
        const Run several = run(encoded.out, from, to, 3, 1 + random() % 100);
        EXPECT_EQ(several.error, one.error);
        if (one.error.empty()) {
          EXPECT_TRUE(several.out == one.out);
        } else {
          // Nothing from after the character that Big5 cannot hold.
          EXPECT_TRUE(one.out.starts_with(several.out) || several.out.starts_with(one.out));
        }
      }
    }
  }
}

TEST_F(PieceStreamTest, AnInvalidByteInAnyEncodingIsFoundAsOnOneThread) {
  // Decoded on the converting threads, a piece with an invalid byte is
  // converted again from its start on one thread: the same message, and
  // nothing written from after the byte.
  std::mt19937 random(47);
  const struct {
    const char* encoding;
    std::string invalid;
  } cases[] = {
      {"UTF-16LE", std::string("\0\xDC", 2)},  // a lone low surrogate
      {"UTF-16BE", std::string("\xD8\x3D\0a", 4)},
      {"GBK", "\xFF"},
      {"BIG5", "a\xFF"},
  };
  auto encode = [](const char* encoding, std::string_view text) {
    KeepingSink bytes;
    EncodingSink sink(bytes, Named(encoding));
    sink.BeginInput(false);
    sink.Write(text);
    return bytes.out;
  };
  struct Run {
    std::string out;
    std::string error;
  };
  auto run = [&](std::string_view bytes, const char* from, unsigned threads, std::size_t piece) {
    ReadsSource input(bytes, RandomReads(random, bytes.size(), 3 * piece), false);
    DecodingSource source(input, Named(from));
    KeepingSink output;
    EncodingSink sink(output, Named("UTF-8"));
    PieceConverter pieces(table_, threads, piece);
    ConversionCache cache(table_);
    Run result;
    try {
      source.Start();
      sink.BeginInput(source.HadBom());
      pieces.Convert(source, cache, sink);
    } catch (const EncodingError& error) {
      result.error = error.what();
    }
    result.out = output.out;
    return result;
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 30; ++round) {
      // What every encoding holds, cut at a character.
      std::string text;
      for (const char16_t unit : FromUtf8(RandomText(random, 200 + random() % 1500))) {
        if (unit != u'ö' && (unit < 0xD800 || unit > 0xDFFF)) text += ToUtf8(std::u16string(1, unit));
      }
      std::size_t at = random() % text.size();
      while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
      const std::string bytes = encode(c.encoding, text.substr(0, at)) + c.invalid + encode(c.encoding, text.substr(at));
      SCOPED_TRACE(::testing::Message() << c.encoding << ", round " << round);
      const Run one = run(bytes, c.encoding, 1, kPieceBytes);
      const Run several = run(bytes, c.encoding, 4, 1 + random() % 100);
      ASSERT_FALSE(one.error.empty());
      EXPECT_EQ(several.error, one.error);
      std::string before = OneThread(text.substr(0, at) + "\n");
      before.pop_back();
      EXPECT_TRUE(before.starts_with(several.out)) << "wrote " << several.out;
    }
  }
}

}  // namespace
}  // namespace fanjian
