// The one walk and its three writers: ConvertText's ANSI, the windows'
// UTF-16 (whole and fed in pieces) and the stream's UTF-8 give, on the same
// random texts, what the plain model gives. The texts mix the table's names
// and their beginnings with characters outside GBK (whose form is '?', as
// some names hold), surrogate pairs, ASCII and '@', at every length modulo
// four, so that the padding at the end is met in every way; a table of
// phrases makes the walk ask at every character.
#include "engine/convert_stream.h"
#include "engine/convert_text.h"
#include "engine/unicode_converter.h"
#include "text/unicode.h"
#include "support/plain_model.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using testing::FromUtf8;
using testing::Gbk;
using testing::ToUtf8;

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t got = std::min(text_.size() - pos_, std::min<std::size_t>(buffer.size(), 7));
    std::copy_n(text_.data() + pos_, got, buffer.data());
    pos_ += got;
    return got;
  }
  bool Ready() override { return true; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override {}
  std::string out;
};

// Names of one to four characters that overlap, reach the padding, hold '?'
// (every character outside GBK, each half of a pair: a look at a pair then
// often finds nothing) or ASCII, and values empty, short and longer than a
// fixed result holds in place.
const char kTable[] =
    "乾=干\r\n乾隆=乾隆\r\n乾隆年間=乾隆年间\r\n隆年間=隆年间\r\n們=们\r\n們@=X\r\nab@@=Y\r\na@@@=Z\r\n"
    "頭髮=头发\r\n間=间\r\n發=发發发\r\n髮=\r\na?=问\r\n?b=号\r\n??b=双\r\n國?=国问\r\n中?國=中国\r\n"
    "體=体体体体体\r\n";

struct Texts {
  std::vector<std::string> pieces;  // UTF-8
  std::vector<std::u16string> Make(unsigned seed, std::size_t count) const {
    std::mt19937 random(seed);
    std::vector<std::u16string> texts;
    for (std::size_t i = 0; i < count; ++i) {
      std::string text;
      const std::size_t n = random() % 24;
      for (std::size_t k = 0; k < n; ++k) {
        if (random() % 5 == 0) {
          text += ToUtf8(std::u16string(1, static_cast<char16_t>(0x4E00 + random() % (0x9FA6 - 0x4E00))));
        } else {
          text += pieces[random() % pieces.size()];
        }
      }
      texts.push_back(FromUtf8(text));
    }
    return texts;
  }
};

const Texts kPieces{{"乾隆年間", "乾隆", "乾", "隆年", "們", "間", "頭", "髮", "發", "體", "國", "中", "a", "b", "ab", "@",
                     "?", "x", "ö", "😀", "𠀀", "€", "\r\n", " ", "，"}};

class WalkTest : public ::testing::Test {
 protected:
  // Every output of the walk on `text` against the model's.
  void ExpectAllAgree(const THashedStringList& table, const model::Model& model, std::u16string_view text) {
    std::string ansi;
    std::u16string wide;
    model.Convert(text, ansi, wide);
    const std::string shown = ToUtf8(text);
    EXPECT_EQ(ConvertText(text, table), ansi) << "ANSI of " << shown;
    EXPECT_TRUE(UnicodeConverter::ConvertAll(text, table) == wide) << "UTF-16 of " << shown;

    // The windows' converter fed in pieces, a pair never cut (as the box
    // gives it) and the last few units kept back at each.
    UnicodeConverter converter(table);
    WideString fed;
    for (std::size_t pos = 0; pos < text.size();) {
      std::size_t next = std::min(text.size(), pos + 1 + (pos * 7 + text.size()) % 5);
      if (next < text.size() && IsLowSurrogate(text[next])) ++next;
      converter.Feed(text.substr(pos, next - pos), fed);
      pos = next;
    }
    converter.Finish(fed);
    EXPECT_TRUE(fed == wide) << "UTF-16 fed in pieces of " << shown;

    const std::string utf8 = ToUtf8(text);
    StringSource source(utf8);
    StringSink sink;
    ConvertStream(source, table, sink);
    EXPECT_EQ(sink.out, ToUtf8(wide)) << "UTF-8 of " << shown;
  }
};

TEST_F(WalkTest, TheThreeOutputsGiveThePlainModelsResult) {
  const std::string gbk = Gbk(kTable);  // the model's values lie in it
  THashedStringList table;
  table.SetText(gbk);
  const model::Model model(gbk);
  for (const std::u16string& text : kPieces.Make(3, 3000)) ExpectAllAgree(table, model, text);
}

TEST_F(WalkTest, ATableOfPhrasesGivesThePlainModelsResultEverywhere) {
  // Longer names begin with 1,500 characters, more than the walk asks at one
  // by one: it then asks at every character.
  std::string text = kTable;
  Texts texts = kPieces;
  for (char16_t i = 0; i < 1500; ++i) {
    const std::u16string first(1, static_cast<char16_t>(0x5000 + i));
    const std::u16string name = first + static_cast<char16_t>(0x9F00 + i % 64) + (i % 3 == 0 ? u"隆" : u"");
    text += ToUtf8(name) + "=" + (i % 2 == 0 ? "甲" : "甲乙丙") + "\r\n";
    if (i % 100 == 0) {
      texts.pieces.push_back(ToUtf8(name));
      texts.pieces.push_back(ToUtf8(first));
      texts.pieces.push_back(ToUtf8(name.substr(0, 2)));
    }
  }
  const std::string gbk = Gbk(text);
  THashedStringList table;
  table.SetText(gbk);
  const model::Model model(gbk);
  for (const std::u16string& t : texts.Make(5, 1500)) ExpectAllAgree(table, model, t);
}

TEST_F(WalkTest, LoneSurrogatesStayInTheWideOutputs) {
  // Text from the box may hold a lone half of a pair (UTF-8 cannot).
  const std::string gbk = Gbk(kTable);  // the model's values lie in it
  THashedStringList table;
  table.SetText(gbk);
  const model::Model model(gbk);
  const std::u16string high(1, kFirstHighSurrogate), low(1, kFirstLowSurrogate);
  for (const std::u16string& text : {u"a" + high, high + u"b", low + u"b", u"a" + low + u"b", u"們" + high + u"國",
                                    high + high + low, u"國" + high + u"@"}) {
    std::string ansi;
    std::u16string wide;
    model.Convert(text, ansi, wide);
    EXPECT_EQ(ConvertText(text, table), ansi);
    EXPECT_TRUE(UnicodeConverter::ConvertAll(text, table) == wide);
  }
}

}  // namespace
}  // namespace fanjian
