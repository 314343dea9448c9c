// The converter's inputs and output in other encodings: one table of cases,
// the same on Linux (ICU) and Windows (its code pages), each fed whole and a
// byte at a time; byte order marks; the errors and where they point.
#include "text/encoded_stream.h"

#include "text/text_encoding.h"
#include "support/byte_pipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using namespace std::string_literals;
using testing::HostHas;
using testing::Named;
using testing::ReadAll;
using testing::Sink;
using testing::Source;

struct Case {
  const char* encoding;
  std::string bytes;
  std::string utf8;
};

// The same characters in each encoding; the bytes from the encodings'
// standards, not from a codec.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"BIG5", "\xB0\xAE\xB6\xA9 a\r\n\xA4\x7A", "乾隆 a\r\n干"},
      // Runs of ASCII long enough to be taken eight bytes at a time, and a
      // second byte in ASCII's range (一 is A4 40).
      {"BIG5", "abcdefgh\xA4\x40" "ijklmnop\xA4\x40qrstuvwxyz", "abcdefgh一ijklmnop一qrstuvwxyz"},
      {"big5-hkscs", "\xB0\xAE\xB6\xA9\n", "乾隆\n"},
      {"GBK", "\xC7\xAC\xC2\xA1\xCD\xB7\n", "乾隆头\n"},
      {"cp936", "\xC7\xAC\x80", "乾€"},  // a byte of its own beyond ASCII
      {"GB18030", "\xC7\xAC\x94\x39\xFC\x36\x81\x30\x8B\x32 \n", "乾\U0001F600\u00F6 \n"},
      {"UTF-16LE", "\x7E\x4E\x3D\xD8\x00\xDE" "a\0\n\0"s, "乾\U0001F600a\n"},
      {"UTF-16BE", "\x4E\x7E\xD8\x3D\xDE\x00\0a"s, "乾\U0001F600a"},
      // Runs of ASCII long enough to be taken four units at a time, ended by
      // a unit whose high byte is set and by one whose low byte is 0x80.
      {"UTF-16LE", "a\0b\0c\0d\0e\0\x7E\x4E" "f\0g\0h\0i\0\x7F\0\x80\0j\0k\0l\0m\0"s, "abcde乾fghi\x7F\u0080jklm"},
      {"UTF-16BE", "\0a\0b\0c\0d\0e\x4E\x7E" "\0f\0g\0h\0i\0\x7F\0\x80\0j\0k\0l\0m"s, "abcde乾fghi\x7F\u0080jklm"},
      {"UTF-16", "\x4E\x7E"s, "乾"},  // big-endian without a mark
      {"UTF-8", "乾 ö", "乾 ö"},
  };
  return cases;
}

TEST(EncodedStream, DecodesEachEncodingWholeAndByteByByte) {
  for (const Case& c : Cases()) {
    const TextEncoding encoding = Named(c.encoding);
    if (!HostHas(encoding)) continue;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.encoding) + " in pieces of " + std::to_string(piece));
      Source input(c.bytes, piece);
      DecodingSource source(input, encoding);
      EXPECT_EQ(ReadAll(source), c.utf8);
      EXPECT_FALSE(source.HadBom());
    }
  }
}

TEST(EncodedStream, EncodesEachEncodingWholeAndByteByByte) {
  for (const Case& c : Cases()) {
    TextEncoding encoding = Named(c.encoding);
    if (!HostHas(encoding) || encoding.kind == TextEncoding::Kind::kUtf16) continue;  // that one has a mark
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.encoding) + " in pieces of " + std::to_string(piece));
      Sink output;
      EncodingSink sink(output, encoding);
      sink.BeginInput(false);
      for (std::size_t pos = 0; pos < c.utf8.size(); pos += piece) sink.Write(std::string_view(c.utf8).substr(pos, piece));
      sink.Flush();
      EXPECT_EQ(output.out, c.bytes);
    }
  }
}

TEST(EncodedStream, AByteOrderMarkNamesTheEncodingAndIsNoText) {
  const struct {
    const char* what;
    std::string bytes;
    const char* named;  // nullptr: none
    std::string utf8;
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBF乾", nullptr, "乾"},
      {"UTF-16 LE", "\xFF\xFE\x7E\x4E", nullptr, "乾"},
      {"UTF-16 BE", "\xFE\xFF\x4E\x7E", nullptr, "乾"},
      {"UTF-8 named", "\xEF\xBB\xBF乾", "utf-8", "乾"},
      {"UTF-16 LE named", "\xFF\xFE\x7E\x4E", "UTF-16LE", "乾"},
      {"UTF-16 by either mark", "\xFF\xFE\x7E\x4E", "UTF-16", "乾"},
      {"UTF-16 by either mark, BE", "\xFE\xFF\x4E\x7E", "UTF-16", "乾"},
      {"only the mark", "\xEF\xBB\xBF", nullptr, ""},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
      Source input(c.bytes, piece);
      DecodingSource source(input, c.named ? std::optional<TextEncoding>(Named(c.named)) : std::nullopt);
      EXPECT_EQ(ReadAll(source), c.utf8);
      EXPECT_TRUE(source.HadBom());
    }
  }
  // A mark of another encoding than the one named is not honoured.
  Source input("\xEF\xBB\xBF" "a", 99);
  DecodingSource source(input, Named("utf-16le"));
  source.Start();
  EXPECT_FALSE(source.HadBom());
}

TEST(EncodedStream, TheOutputHasOneMarkWhenItsFirstInputHadOne) {
  const struct {
    const char* encoding;
    std::vector<bool> inputs_with_marks;
    std::string out;
  } cases[] = {
      {"UTF-8", {true, true}, "\xEF\xBB\xBF" "ab"},
      {"UTF-8", {false, true}, "ab"},
      {"UTF-16LE", {true}, "\xFF\xFE" "a\0"s},
      {"UTF-16BE", {true, false}, "\xFE\xFF\0a\0b"s},
      {"UTF-16", {false}, "\xFF\xFE" "a\0"s},  // always, little-endian
      {"GBK", {true}, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Sink output;
    EncodingSink sink(output, Named(c.encoding));
    char letter = 'a';
    for (bool mark : c.inputs_with_marks) {
      sink.BeginInput(mark);
      sink.Write(std::string(1, letter++));
    }
    EXPECT_EQ(output.out, c.out);
  }
}

TEST(EncodedStream, WhatCannotBeReadOrWrittenSaysWhere) {
  const struct {
    const char* encoding;
    std::string bytes;
    const char* message;
  } reads[] = {
      {"BIG5", "ab\x81\x20", "not BIG5 at byte 2"},
      {"BIG5", "\xB0\xAE\xB0", "not BIG5 at byte 2 (the input ends inside a character)"},
      {"BIG5", "abcdefghij\xA4\x40\xA4\x7F" "abcdefgh", "not BIG5 at byte 12"},
      {"GBK", "a\xC7", "not GBK at byte 1 (the input ends inside a character)"},
      // 0xFF is no character of GBK or Big5, on either build; after a lead
      // byte, the lead is the error.
      {"BIG5", "a\xFF\n", "not BIG5 at byte 1"},
      {"GBK", "a\xFF\n", "not GBK at byte 1"},
      {"BIG5", "\xA4\x40\xA4\xFF", "not BIG5 at byte 2"},
      {"GBK", "abcdefghij\xC7\xAC\xFF", "not GBK at byte 12"},
      {"UTF-16LE", "a\0b"s, "not UTF-16LE at byte 2 (the input ends inside a character)"},
      {"UTF-16LE", "a\0\0\xDC"s, "not UTF-16LE at byte 2"},
      {"UTF-16LE", "\x3D\xD8" "a\0"s, "not UTF-16LE at byte 0"},
      {"UTF-16LE", "a\0b\0c\0d\0e\0\0\xDC" "f\0g\0h\0i\0"s, "not UTF-16LE at byte 10"},
      {"UTF-16BE", "\0a\xD8\x3D"s, "not UTF-16BE at byte 2 (the input ends inside a character)"},
      {"UTF-16", "\xFF\xFE" "a"s, "not UTF-16LE at byte 2 (the input ends inside a character)"},
  };
  for (const auto& c : reads) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.encoding) + " " + c.message + " in pieces of " + std::to_string(piece));
      Source input(c.bytes, piece);
      DecodingSource source(input, Named(c.encoding));
      try {
        ReadAll(source);
        ADD_FAILURE() << "no error";
      } catch (const EncodingError& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
  Sink output;
  EncodingSink sink(output, Named("big5"));
  sink.BeginInput(false);
  sink.Write("乾\r\n隆\n年");
  sink.Flush();
  try {
    sink.Write("間\r乾头");
    ADD_FAILURE() << "no error";
  } catch (const EncodingError& error) {
    EXPECT_STREQ(error.what(), "cannot write 头 (U+5934) in BIG5: line 4, column 2 of the output");
  }
  try {
    sink.BeginInput(false);
    sink.Write("\U0001F600");
    ADD_FAILURE() << "no error";
  } catch (const EncodingError& error) {
    EXPECT_STREQ(error.what(), "cannot write \U0001F600 (U+1F600) in BIG5: line 1, column 1 of the output");
  }
  // A character that has no form but prints as nothing is no exception.
  try {
    EncodingSink gbk(output, Named("gbk"));
    gbk.BeginInput(false);
    gbk.Write("a\u00ADb");
    ADD_FAILURE() << "no error";
  } catch (const EncodingError& error) {
    EXPECT_STREQ(error.what(), "cannot write \u00AD (U+00AD) in GBK: line 1, column 2 of the output");
  }
}

TEST(EncodedStream, TheLineOfAnErrorIsTheSameWhereverTheWritesEnd) {
  // CR LF, CR and LF each end one line, also where a write ends between
  // the CR and the LF; a column is a character, a surrogate pair too.
  const struct {
    const char* encoding;
    std::string text;
    const char* message;
  } cases[] = {
      {"BIG5", "ab\r\ncd\re\n\r\nf\r\r\ng\t乾乾头",
       "cannot write 头 (U+5934) in BIG5: line 7, column 5 of the output"},
      {"BIG5-HKSCS", "a\r\n\r\U00020547乾\U0001F600",
       "cannot write \U0001F600 (U+1F600) in BIG5-HKSCS: line 3, column 3 of the output"},
  };
  for (const auto& c : cases) {
    if (!HostHas(Named(c.encoding))) continue;
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SCOPED_TRACE(std::string(c.encoding) + ", cut at " + std::to_string(cut));
      Sink output;
      EncodingSink sink(output, Named(c.encoding));
      sink.BeginInput(false);
      try {
        sink.Write(std::string_view(c.text).substr(0, cut));
        sink.Write(std::string_view(c.text).substr(cut));
        ADD_FAILURE() << "no error";
      } catch (const EncodingError& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
    Sink output;
    EncodingSink sink(output, Named(c.encoding));
    sink.BeginInput(false);
    try {
      for (char byte : c.text) sink.Write(std::string_view(&byte, 1));
      ADD_FAILURE() << "no error";
    } catch (const EncodingError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Where the input is read in 64 KiB pieces, as the converter reads a file,
// a bad sequence just before, across and after the end of the first piece
// is found at its own first byte. GB 18030 and Big5-HKSCS go through the
// codec, GBK and Big5 through their tables and then the codec.
TEST(EncodedStream, AnErrorIsFoundAtItsOwnByteWhereverTheReadsEnd) {
  const struct {
    const char* encoding;
    std::string bad;  // the bytes of the error
    const char* after;  // what the message says after the offset
  } cases[] = {
      {"GB18030", "\x81\x30\x81\x62", ""},  // a fourth byte that is none
      {"GB18030", "\x81\x30\x20", ""},
      {"GB18030", "\x81\x7F", ""},
      {"GB18030", "\x80", ""},
      {"GB18030", "\x81\x30\x81", " (the input ends inside a character)"},
      {"BIG5-HKSCS", "\x81\x20", ""},
      {"BIG5-HKSCS", "\xA4\x7F", ""},
      {"BIG5-HKSCS", "\xFF", ""},
      {"BIG5-HKSCS", "\xA4", " (the input ends inside a character)"},
      {"BIG5", "\xA4\x7F", ""},
      {"BIG5", "\xFF", ""},
      {"GBK", "\x81\x7F", ""},
      {"GBK", "\xFF", ""},
  };
  for (const auto& c : cases) {
    const TextEncoding encoding = Named(c.encoding);
    if (!HostHas(encoding)) continue;
    for (const std::size_t at : {std::size_t{0}, std::size_t{3}, std::size_t{65532}, std::size_t{65533},
                                 std::size_t{65534}, std::size_t{65535}, std::size_t{65536}}) {
      const std::string text = std::string(at, 'a') + c.bad + (*c.after ? "" : "abc");
      const std::string message = "not " + std::string(encoding.name) + " at byte " + std::to_string(at) + c.after;
      for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{65533}, std::size_t{7}}) {
        SCOPED_TRACE(std::string(c.encoding) + " at " + std::to_string(at) + " in pieces of " + std::to_string(piece));
        Source input(text, piece);
        DecodingSource source(input, encoding);
        try {
          ReadAll(source);
          ADD_FAILURE() << "no error";
        } catch (const EncodingError& error) {
          EXPECT_EQ(error.what(), message);
        }
      }
    }
  }
}

TEST(EncodedStream, NamesAsIconvAndIcuSpellThem) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"utf-8", "UTF-8"},       {"UTF8", "UTF-8"},         {"utf_16le", "UTF-16LE"}, {"UTF-16BE", "UTF-16BE"},
      {"utf16", "UTF-16"},      {"gb18030", "GB18030"},    {"GBK", "GBK"},           {"cp936", "GBK"},
      {"windows-936", "GBK"},   {"Big5", "BIG5"},          {"CP950", "BIG5"},        {"big5-hkscs", "BIG5-HKSCS"},
      {"BIG5HKSCS", "BIG5-HKSCS"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Named(c.name).name, c.shown) << c.name;
  EXPECT_FALSE(EncodingNamed("koi8-r"));
  EXPECT_FALSE(EncodingNamed(""));
}

}  // namespace
}  // namespace fanjian
