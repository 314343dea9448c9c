// The stream pass over encoded input: where input is not UTF-8, the message
// says where and hints only at encodings that read it; a slow input in
// another encoding is still passed on line by line.
#include "engine/convert_stream.h"
#include "engine/hashed_string_list.h"
#include "text/encoded_stream.h"
#include "text/text_encoding.h"
#include "support/byte_pipes.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fanjian
