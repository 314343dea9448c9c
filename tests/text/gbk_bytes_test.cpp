#include "text/code_page.h"
#include "text/table_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace fanjian {
namespace {

// The one rule of GBK's second bytes, which the table's encoding check and
// the GBK decoder's table take, against the code page itself: a lead byte and
// the byte after it are one character to the host's codec exactly where the
// rule makes that byte a second byte; elsewhere the byte is read on its own.
TEST(GbkSecondBytes, AreTheBytesTheCodePageReadsWithTheLeadByte) {
  const AnsiCodePage& code_page = AnsiCodePage::Gbk();
  int second_bytes = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned second = 0x01; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
      const bool one_character = code_page.Decode(pair).size() == 1;
      ASSERT_EQ(IsValidGbk(pair), one_character) << std::hex << lead << ' ' << second;
      second_bytes += one_character;
    }
  }
  EXPECT_EQ(second_bytes, 126 * 190);  // 0x40 to 0x7E and 0x80 to 0xFE after each lead byte
}

}  // namespace
}  // namespace fanjian
