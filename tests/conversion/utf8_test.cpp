/*
 * Checks that UTF-8 decoding gives the same text or error offset however the input is cut, and
 * that encoding joins surrogates across calls.
 */
#include "conversion/utf8.h"

#include <gtest/gtest.h>

namespace fanjian {
namespace {

std::u16string Decode(std::string_view bytes, std::size_t piece, bool* ok, std::size_t* offset) {
  Utf8Decoder decoder;
  std::u16string out;
  *ok = true;
  for (std::size_t pos = 0; pos < bytes.size() && *ok; pos += piece) *ok = decoder.Feed(bytes.substr(pos, piece), out);
  // Only the end of input shows that a sequence was cut short, so Finish reports it.
  if (*ok) *ok = decoder.Finish();
  *offset = decoder.ErrorOffset();
  return out;
}

TEST(Utf8, DecodesInAnyPieces) {
  // Sequences of 1, 2, 3, 4 and 1 bytes: one-byte pieces split each longer one.
  const std::string text = "a\xC3\xB6乾\xF0\x9F\x98\x80z";
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    bool ok;
    std::size_t offset;
    EXPECT_EQ(Decode(text, piece, &ok, &offset), u"aö乾\U0001F600z") << piece;
    EXPECT_TRUE(ok);
  }
}

TEST(Utf8, RejectsInvalidInputAtItsOffset) {
  struct Case {
    std::string bytes;
    // The first byte that cannot continue the sequence, 3 in x E4 B9 x; if the input just ends,
    // the lead byte, 3 in abc E4 B9.
    std::size_t offset;
  } cases[] = {
      {"ab\xFF", 2},            {"ab\xC0\xAF", 2},       // stray byte, overlong lead
      {"\xE0\x80\x80", 1},      {"\xED\xA0\x80", 1},     // overlong, surrogate
      {"\xF4\x90\x80\x80", 1},  {"x\xE4\xB9" "x", 3},    // above U+10FFFF, cut sequence
      {"abc\xE4\xB9", 3},                                 // cut at the end
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, c.bytes.size()}) {
      bool ok;
      std::size_t offset;
      Decode(c.bytes, piece, &ok, &offset);
      EXPECT_FALSE(ok) << c.offset;
      EXPECT_EQ(offset, c.offset) << "piece " << piece;
    }
  }
}

TEST(Utf8, EncodesAndReplacesLoneSurrogates) {
  std::string out;
  Utf8Encoder encoder;
  encoder.Feed(u"aö\xD83D", out);
  // DE00 completes the D83D of the previous call; DC00 has no high half and D800 no low one by
  // Finish, so each becomes U+FFFD.
  encoder.Feed(u"\xDE00\xDC00\xD800", out);
  encoder.Finish(out);
  EXPECT_EQ(out, "a\xC3\xB6\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace fanjian
