/*
 * Checks UTF-8 decoding, encoding, validation and the reading of valid text against results
 * written out by hand or built by a simple helper. One decoder or encoder lives through all pieces
 * of an input, since a sequence or a surrogate pair may be split between two of them; Finish comes
 * last and settles what is still open. Error offsets count from the start of the whole input, so
 * they must not change with the cuts. The later tests put short tails behind runs of ASCII and 乾,
 * where the fast loops hand over to the code for single characters.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fanjian {
namespace {

// Cuts the input every `piece` bytes, the last piece being what is left. `piece` must not be 0, or
// the loop would not advance.
std::u16string Decode(std::string_view bytes, std::size_t piece, bool* ok, std::size_t* offset) {
  Utf8Decoder decoder;
  std::u16string out;
  *ok = true;
  // Feeding stops at the first refusal, so the offset read afterwards belongs to the first error.
  for (std::size_t pos = 0; pos < bytes.size() && *ok; pos += piece) *ok = decoder.Feed(bytes.substr(pos, piece), out);
  if (*ok) *ok = decoder.Finish();
  *offset = decoder.ErrorOffset();
  return out;
}

TEST(Utf8, DecodesInAnyPieces) {
  // One sequence of each length, 1 + 2 + 3 + 4 bytes, and a final z: with pieces of 1 to 11 bytes,
  // every sequence is cut at each of its inner places.
  const std::string text = "a\xC3\xB6乾\xF0\x9F\x98\x80z";
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    bool ok;
    std::size_t offset;
    EXPECT_EQ(Decode(text, piece, &ok, &offset), u"aö乾\U0001F600z") << piece;
    EXPECT_TRUE(ok);
  }
}

TEST(Utf8, RejectsInvalidInputAtItsOffset) {
  // The offset is that of the first byte that cannot stand where it is, which may lie after the
  // lead byte: in E0 80 80 it is 1. A sequence that the input's end cuts short has no such byte,
  // and the offset is its lead byte's.
  struct Case {
    std::string bytes;
    std::size_t offset;
  } cases[] = {
      {"ab\xFF", 2},            {"ab\xC0\xAF", 2},       // stray byte, overlong lead
      {"\xE0\x80\x80", 1},      {"\xED\xA0\x80", 1},     // overlong, surrogate
      {"\xF4\x90\x80\x80", 1},  {"x\xE4\xB9" "x", 3},    // above U+10FFFF, cut sequence
      {"abc\xE4\xB9", 3},                                 // cut at the end
  };
  for (const Case& c : cases) {
    // With pieces of 2, x E4 B9 x arrives as x E4 and B9 x: the error is at 1 in the second piece
    // but must be reported as 3.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, c.bytes.size()}) {
      bool ok;
      std::size_t offset;
      Decode(c.bytes, piece, &ok, &offset);
      EXPECT_FALSE(ok) << c.offset;
      EXPECT_EQ(offset, c.offset) << "piece " << piece;
    }
    std::size_t offset = 0;
    EXPECT_FALSE(IsValidUtf8(c.bytes, offset)) << c.offset;
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(Utf8, EncodesAndReplacesLoneSurrogates) {
  std::string out;
  Utf8Encoder encoder;
  // The piece ends in a high surrogate, which must wait: with the DE00 that opens the next piece
  // it makes U+1F600, four bytes and no replacement.
  encoder.Feed(u"aö\xD83D", out);
  encoder.Feed(u"\xDE00\xDC00\xD800", out);
  // D800 might still find its low half in a further piece, so it becomes U+FFFD only once the
  // input is declared over.
  encoder.Finish(out);
  EXPECT_EQ(out, "a\xC3\xB6\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Runs of ASCII are decoded and encoded a block of 16 at a time, and runs of
// three-byte sequences in a loop of their own: a sequence or an error right
// at the end of such a run, and pieces cut there, must come out as anywhere
// else.
std::vector<std::string> RunPrefixes() {
  std::vector<std::string> prefixes;
  // Lengths just below, at and just above 8, 16 and 32: 15 holds no full block of 16, 16 exactly
  // one, 17 one and a byte over.
  for (std::size_t length : {7, 8, 9, 15, 16, 17, 31, 32, 33}) prefixes.push_back(std::string(length, 'a'));
  for (int count : {1, 2, 6}) {
    std::string cjk;
    for (int i = 0; i < count; ++i) cjk += "\xE4\xB9\xBE";  // 乾
    prefixes.push_back(cjk);
    // The three-byte run starts right where a full ASCII block ends.
    prefixes.push_back(std::string(16, 'a') + cjk);
  }
  return prefixes;
}

// Feeds `bytes` cut at `cuts` (ascending offsets).
std::u16string DecodeCut(std::string_view bytes, const std::vector<std::size_t>& cuts, bool* ok, std::size_t* offset) {
  Utf8Decoder decoder;
  std::u16string out;
  std::size_t from = 0;
  *ok = true;
  for (std::size_t cut : cuts) {
    // Lets one list of cuts serve inputs of every length: a cut past the end is skipped. A cut
    // exactly at the end is kept and makes the last piece empty, which must change nothing.
    if (cut < from || cut > bytes.size()) continue;
    if (*ok) *ok = decoder.Feed(bytes.substr(from, cut - from), out);
    from = cut;
  }
  if (*ok) *ok = decoder.Feed(bytes.substr(from), out);
  if (*ok) *ok = decoder.Finish();
  *offset = decoder.ErrorOffset();
  return out;
}

// Valid UTF-8 read with ReadValidUtf8, as UTF-16.
std::u16string ReadValid(std::string_view bytes) {
  // The bytes must be valid, as ReadValidUtf8 reports no error; the loop advances by the length it
  // gives back.
  std::u16string wide;
  for (std::size_t pos = 0; pos < bytes.size();) {
    int length = 0;
    const char32_t cp = ReadValidUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + pos, length);
    if (cp < 0x10000) {
      wide.push_back(static_cast<char16_t>(cp));
    } else {
      // For U+1F600: F600 shifted right by 10 is 3D, giving D83D, and the low ten bits are 200,
      // giving DE00.
      wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    pos += static_cast<std::size_t>(length);
  }
  return wide;
}

// Knows only ASCII and 乾: any other byte is taken as the start of 乾 and three bytes are skipped.
// That is enough for the prefixes and suffixes, and keeps the expected text independent of the
// decoder under test.
std::u16string Widen(std::string_view ascii_or_cjk) {
  std::u16string wide;
  for (std::size_t i = 0; i < ascii_or_cjk.size();) {
    if (static_cast<unsigned char>(ascii_or_cjk[i]) < 0x80) {
      wide.push_back(static_cast<char16_t>(ascii_or_cjk[i++]));
    } else {
      wide.push_back(u'乾');
      i += 3;
    }
  }
  return wide;
}

TEST(Utf8, DecodesAndRejectsAtTheEndsOfFastRuns) {
  struct Tail {
    std::string bytes;
    std::u16string decoded;  // when valid
    int error;               // offset of the error in `bytes`, or -1
  } tails[] = {
      {"\xC3\xB6", u"ö", -1},
      {"\xE4\xB9\xBE", u"乾", -1},
      {"\xE0\xA0\x80", u"\u0800", -1},  // E0 and ED take the careful path
      {"\xED\x9F\xBF", u"\uD7FF", -1},
      {"\xEF\xBF\xBD", u"\uFFFD", -1},
      {"\xF0\x9F\x98\x80", u"\U0001F600", -1},
      {"\x7F", u"\x7F", -1},
      {"\xFF", u"", 0},                // stray byte
      {"\x80", u"", 0},                // continuation without a lead
      {"\xC0\xAF", u"", 0},            // overlong lead
      {"\xE0\x80\x80", u"", 1},        // overlong
      {"\xED\xA0\x80", u"", 1},        // surrogate
      {"\xF4\x90\x80\x80", u"", 1},    // above U+10FFFF
      {"\xE4\xB9z", u"", 2},           // cut short by ASCII
      {"\xE4z\xBE", u"", 1},
      {"\xE4\xB9\xE4\xB9\xBE", u"", 2},  // cut short by another lead
  };
  // Longer than a block of 16, so a fast run can start again after the tail.
  const std::string suffix(17, 'z');
  for (const std::string& prefix : RunPrefixes()) {
    for (const Tail& tail : tails) {
      for (bool at_end : {false, true}) {
        const std::string input = prefix + tail.bytes + (at_end ? "" : suffix);
        const std::size_t p = prefix.size();
        // In turn: no cut, at the tail's start, after its first and second byte, around the last
        // prefix byte and the tail's first, and after the very first byte, which splits a leading
        // 乾.
        const std::vector<std::vector<std::size_t>> cut_sets = {
            {}, {p}, {p + 1}, {p + 2}, {p - 1, p + 1}, {1, p, p + 3}};
        for (const auto& cuts : cut_sets) {
          SCOPED_TRACE(testing::Message() << "prefix " << p << " bytes, tail " << testing::PrintToString(tail.bytes)
                                          << (at_end ? " at the end" : "") << ", cuts "
                                          << testing::PrintToString(cuts));
          bool ok;
          std::size_t offset;
          const std::u16string out = DecodeCut(input, cuts, &ok, &offset);
          if (tail.error < 0) {
            EXPECT_TRUE(ok);
            std::u16string expected = Widen(prefix) + tail.decoded;
            if (!at_end) expected += Widen(suffix);
            EXPECT_EQ(out, expected);
          } else {
            EXPECT_FALSE(ok);
            // Behind 16 bytes of ASCII, E4 B9 z must fail at 18 whatever the cuts.
            EXPECT_EQ(offset, p + static_cast<std::size_t>(tail.error));
          }
        }
        // The validator's runs, and the reader of valid UTF-8.
        SCOPED_TRACE(testing::Message() << "prefix " << p << " bytes, tail " << testing::PrintToString(tail.bytes)
                                        << (at_end ? " at the end" : ""));
        // The validator takes the whole input in one call, so this stands outside the loop over
        // cuts.
        std::size_t offset = 0;
        EXPECT_EQ(IsValidUtf8(input, offset), tail.error < 0);
        if (tail.error >= 0) {
          EXPECT_EQ(offset, p + static_cast<std::size_t>(tail.error));
        } else {
          EXPECT_EQ(ReadValid(input), Widen(prefix) + tail.decoded + (at_end ? u"" : Widen(suffix)));
        }
      }
    }
  }
  // Cut at the end of the input, right after a run.
  for (const std::string& prefix : RunPrefixes()) {
    // Each tail lacks just its last byte, so nothing in it is wrong until the input ends.
    for (const std::string tail : {"\xC3", "\xE4\xB9", "\xF0\x9F\x98"}) {
      bool ok;
      std::size_t offset;
      DecodeCut(prefix + tail, {prefix.size()}, &ok, &offset);
      EXPECT_FALSE(ok);
      EXPECT_EQ(offset, prefix.size()) << prefix.size();
      // Cleared so that the offset left by the decoder cannot pass for the validator's.
      offset = 0;
      EXPECT_FALSE(IsValidUtf8(prefix + tail, offset));
      EXPECT_EQ(offset, prefix.size()) << prefix.size();
    }
  }
}

TEST(Utf8, EncodesAtTheEndsOfFastRuns) {
  struct Tail {
    std::u16string units;
    std::string encoded;
  } tails[] = {
      {u"ö", "\xC3\xB6"},
      {u"乾", "\xE4\xB9\xBE"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\x7F\x80", "\x7F\xC2\x80"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t{0xD83D}) + u"z", "\xEF\xBF\xBDz"},  // lone high surrogate
      {std::u16string(1, char16_t{0xDE00}), "\xEF\xBF\xBD"},          // lone low surrogate
      {std::u16string(1, char16_t{0xD7FF}) + std::u16string(1, char16_t{0xE000}), "\xED\x9F\xBF\xEE\x80\x80"},
  };
  const std::string suffix(17, 'z');
  for (const std::string& prefix : RunPrefixes()) {
    const std::u16string wide_prefix = Widen(prefix);
    for (const Tail& tail : tails) {
      const std::u16string text = wide_prefix + tail.units + Widen(suffix);
      // Counted in UTF-16 units, not bytes: six 乾 are 18 bytes but 6 units.
      const std::size_t p = wide_prefix.size();
      // 0 makes the first piece empty; p + 1 falls between the halves of U+1F600, which must still
      // come out as one sequence. The suffix keeps p + 2 inside the text for the shortest tail
      // too.
      for (std::size_t cut : {std::size_t{0}, p, p + 1, p + 2}) {
        SCOPED_TRACE(testing::Message() << "prefix " << p << " units, cut at " << cut);
        Utf8Encoder encoder;
        std::string out;
        encoder.Feed(std::u16string_view(text).substr(0, cut), out);
        encoder.Feed(std::u16string_view(text).substr(cut), out);
        encoder.Finish(out);
        EXPECT_EQ(out, prefix + tail.encoded + suffix);
      }
    }
  }
}

}  // namespace
}  // namespace fanjian
