// The converter's inputs and output in other encodings: one table of cases,
// the same on Linux (ICU) and Windows (its code pages), each fed whole and a
// byte at a time; byte order marks; the errors and where they point; and a
// slow input is still passed on line by line.
#include "text/encoded_stream.h"

#include "engine/convert_stream.h"
#include "engine/hashed_string_list.h"
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fanjian {
namespace {

using namespace std::string_literals;

// Gives the bytes in pieces of `piece` bytes; it has nothing more at once
// at each of `waits`, as a slow pipe has after each line its writer writes.
class Source : public ByteSource {
 public:
  Source(std::string bytes, std::size_t piece, std::vector<std::size_t> waits = {})
      : bytes_(std::move(bytes)), piece_(piece), waits_(std::move(waits)) {}
  std::size_t Read(std::span<char> buffer) override {
    std::size_t got = std::min({piece_, buffer.size(), bytes_.size() - pos_});
    for (std::size_t wait : waits_) {
      if (wait > pos_) {
        got = std::min(got, wait - pos_);
        break;
      }
    }
    std::copy_n(bytes_.data() + pos_, got, buffer.data());
    pos_ += got;
    return got;
  }
  bool Ready() override { return std::find(waits_.begin(), waits_.end(), pos_) == waits_.end(); }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::vector<std::size_t> waits_;
  std::size_t pos_ = 0;
};

class Sink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override { flushed.push_back(out); }
  std::string out;
  std::vector<std::string> flushed;
};

std::string ReadAll(ByteSource& source) {
  std::string all;
  std::vector<char> buffer(7);  // small reads, to cut everything
  while (const std::size_t got = source.Read(buffer)) all.append(buffer.data(), got);
  return all;
}

// Where the host lacks the codec (Wine has no code page 54936).
bool HostHas(const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return true;
  try {
    platform::OpenLegacyDecoder(encoding.legacy);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

TextEncoding Named(const char* name) { return EncodingNamed(name).value(); }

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

// The hint names only encodings in which the input decodes: each one it
// names reads the input through -f, without an error. UTF-16 comes first
// where zero bytes are, and where nothing else decodes.
TEST(EncodedStream, NotUtf8SaysWhereAndHintsOnlyWhatDecodes) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> waits;  // where the input has nothing more at once
    const char* message;
    const char* without_gb18030;  // where the host has no GB 18030 (Wine); nullptr: the same
  } cases[] = {
      {"UTF-16LE without a mark", "\x2D\x98\xEE\x9A\x88\x5F\x77\x95\n\0"s, {},  // 頭髮很長
       "not UTF-8 at byte 1 (UTF-16LE? try -f utf-16le)", nullptr},
      {"UTF-16BE without a mark", "\x98\x2D\x9A\xEE\x5F\x88\x95\x77\0\n"s, {},
       "not UTF-8 at byte 0 (UTF-16BE? try -f utf-16be)", nullptr},
      {"UTF-16LE, no zero byte", "\x2D\x98\xEE\x9A\x88\x5F\x77\x95", {},
       "not UTF-8 at byte 1 (UTF-16LE? try -f utf-16le)", nullptr},
      {"UTF-16LE with ASCII", "a\0b\0c\0\x93\x95"s, {}, "not UTF-8 at byte 6 (UTF-16LE? try -f utf-16le)", nullptr},
      {"UTF-16BE with ASCII", "\0a\0b\0c\x95\x93"s, {}, "not UTF-8 at byte 6 (UTF-16BE? try -f utf-16be)", nullptr},
      {"GBK", "\xEE\x5E\xF3\x8C\xBA\xDC\xE9\x4C\xA3\xAC\xC7\xAC\xC2\xA1\xC4\xEA\xE9\x67\n", {},
       "not UTF-8 at byte 1 (GB18030? try -f gb18030)", "not UTF-8 at byte 1 (GBK? try -f gbk)"},
      {"Big5", "\xC0\x59\xBE\x76\xAB\xDC\xAA\xF8\n", {},
       "not UTF-8 at byte 0 (GB18030 or Big5? try -f gb18030 or -f big5)",
       "not UTF-8 at byte 0 (GBK or Big5? try -f gbk or -f big5)"},
      {"GB 18030's four-byte forms", "\x81\x30\x8B\x32\x94\x39\xFC\x36\n", {},
       "not UTF-8 at byte 0 (GB18030? try -f gb18030)", "not UTF-8 at byte 0"},
      {"GBK's 0x80", "\xC7\xAC\x80", {}, "not UTF-8 at byte 2 (GBK or Big5? try -f gbk or -f big5)", nullptr},
      {"after a UTF-8 mark", "\xEF\xBB\xBF" "ab\xB0\xAE", {},
       "not UTF-8 at byte 5 (GB18030 or Big5? try -f gb18030 or -f big5)",
       "not UTF-8 at byte 5 (GBK or Big5? try -f gbk or -f big5)"},
      {"junk", "\xDC\xDC\xFF\0"s, {}, "not UTF-8 at byte 1", nullptr},
      {"0xFF", "ok\xFF", {}, "not UTF-8 at byte 2", nullptr},
      {"ends inside a character", "ok\xB0", {}, "not UTF-8 at byte 2", nullptr},
      {"the rest has not come yet", "ok\xB0\xAE", {3},
       "not UTF-8 at byte 2 (GB18030 or Big5? try -f gb18030 or -f big5)",
       "not UTF-8 at byte 2 (GBK or Big5? try -f gbk or -f big5)"},
  };
  const bool gb18030 = HostHas(Named("GB18030"));
  THashedStringList table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = gb18030 || !c.without_gb18030 ? c.message : c.without_gb18030;
    std::string message;
    for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{1}}) {
      Source input(c.bytes, piece, c.waits);
      DecodingSource source(input, std::nullopt);
      Sink output;
      try {
        ConvertStream(source, table, output);
        ADD_FAILURE() << "no error";
      } catch (const InvalidUtf8Error& error) {
        message = source.NotUtf8Message(error.Offset());
        EXPECT_EQ(message, expected) << "in pieces of " << piece;
      }
    }
    // Each "-f NAME" of the message reads the whole input.
    for (std::size_t at = message.find("-f "); at != std::string::npos; at = message.find("-f ", at + 1)) {
      const std::string name = message.substr(at + 3, message.find_first_of(" )", at + 3) - at - 3);
      SCOPED_TRACE("-f " + name);
      Source input(c.bytes, 1 << 16);
      DecodingSource source(input, Named(name.c_str()));
      EXPECT_NO_THROW(ReadAll(source));
    }
  }
}

TEST(EncodedStream, ASlowInputIsPassedOnLineByLine) {
  THashedStringList table;
  table.SetText("\xC7\xAC=\xB8\xC9");  // 乾=干
  for (const char* name : {"UTF-16LE", "BIG5"}) {
    SCOPED_TRACE(name);
    const TextEncoding encoding = Named(name);
    // Each line as its writer writes it, and a wait after it.
    std::string bytes;
    std::vector<std::size_t> waits;
    for (const char* line : {"乾\n", "隆\n", "乾"}) {
      Sink encoded;
      EncodingSink to(encoded, encoding);
      to.BeginInput(false);
      to.Write(line);
      bytes += encoded.out;
      waits.push_back(bytes.size());
    }
    Source input(bytes, 1 << 16, waits);
    DecodingSource source(input, encoding);
    Sink output;
    ConvertStream(source, table, output);
    ASSERT_GE(output.flushed.size(), 3u);
    EXPECT_EQ(output.flushed[0], "干\n");
    EXPECT_EQ(output.flushed[1], "干\n隆\n");
    EXPECT_EQ(output.out, "干\n隆\n干");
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
