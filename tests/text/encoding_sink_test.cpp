// The output's encoder, given its UTF-8 in pieces cut anywhere (inside a
// character too): the bytes of the whole text at once, and at a character
// that the encoding cannot hold, the message with its line and column as
// the lines and characters before it give them.
#include "text/encoded_stream.h"

#include "text/text_encoding.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace fanjian {
namespace {

class Collect : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Flush() override {}
  std::string bytes_;
};

struct Result {
  std::string bytes;
  std::string error;
  bool operator==(const Result&) const = default;
};

Result Encode(const char* encoding, const std::string& text, std::mt19937* random) {
  Collect output;
  EncodingSink sink(output, *EncodingNamed(encoding));
  Result result;
  try {
    sink.BeginInput(false);
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t piece = random ? std::uniform_int_distribution<std::size_t>(1, 7)(*random) : text.size();
      sink.Write(std::string_view(text).substr(pos, piece));
      pos += piece;
    }
    sink.Flush();
  } catch (const EncodingError& error) {
    result.error = error.what();
    return result;
  }
  result.bytes = output.bytes_;
  return result;
}

TEST(EncodingSink, TakesUtf8CutAnywhereAndPlacesWhatItCannotWrite) {
  // The parts of the texts, and the encodings that lack each.
  const struct {
    std::string text;
    const char* code;
    std::vector<std::string> lacking;
  } parts[] = {
      {"ab", "", {}},    {"\r\n", "", {}},
      {"\n", "", {}},    {"\r", "", {}},
      {"中文", "", {}},  {"頭", "", {}},
      {"é", "U+00E9", {"BIG5"}},
      {"\xF0\x9F\x98\x80", "U+1F600", {"GBK", "BIG5"}},
  };
  std::mt19937 random(5);
  for (const char* encoding : {"UTF-16LE", "UTF-16BE", "GB18030", "GBK", "BIG5"}) {
    SCOPED_TRACE(encoding);
    try {
      Collect output;
      EncodingSink probe(output, *EncodingNamed(encoding));
    } catch (const std::runtime_error&) {
      continue;  // the host has no such codec (Wine has no GB 18030)
    }
    for (int round = 0; round < 300; ++round) {
      std::string text;
      std::size_t line = 1, column = 1;
      std::string refused;
      bool after_cr = false;
      const int count = 1 + round % 30;
      for (int i = 0; i < count; ++i) {
        const auto& chosen = parts[random() % std::size(parts)];
        const bool writable = std::find(chosen.lacking.begin(), chosen.lacking.end(), encoding) == chosen.lacking.end();
        if (!writable && refused.empty()) {
          refused = "cannot write " + chosen.text + " (" + chosen.code + ") in " + encoding + ": line " +
                    std::to_string(line) + ", column " + std::to_string(column) + " of the output";
        }
        text += chosen.text;
        for (char c : chosen.text) {
          if (c == '\r' || (c == '\n' && !after_cr)) {
            ++line;
            column = 1;
          } else if (c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
          }
          after_cr = c == '\r';
        }
      }
      const Result whole = Encode(encoding, text, nullptr);
      EXPECT_EQ(whole.error, refused);
      EXPECT_EQ(Encode(encoding, text, &random), whole);
      if (refused.empty() && std::string(encoding).starts_with("UTF")) {
        std::u16string units;
        Utf8Decoder decoder;
        ASSERT_TRUE(decoder.Feed(text, units));
        std::string expected;
        AppendUtf16(units, std::string(encoding) == "UTF-16LE", expected);
        EXPECT_EQ(whole.bytes, expected);
      }
    }
  }
}

}  // namespace
}  // namespace fanjian
