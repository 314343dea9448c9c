// Prints the code page as the engine builds it, one line per item, so that
// two backends can be compared line by line (scripts/compare-code-pages):
//   F unit form        the form of each UTF-16 code unit, encoded alone
//   U unit form        that form upper-cased as table names are
//   D bytes units      each single byte, and each lead byte followed by each
//                      byte 0x01-0xFF and 'x', decoded (a byte that makes no
//                      pair with the lead byte must stay)
#include "text/code_page.h"

#include <cstdio>
#include <string>

int main() {
  const fanjian::AnsiCodePage& code_page = fanjian::AnsiCodePage::Gbk();
  for (unsigned u = 0; u < 0x10000; ++u) std::printf("F %04X %X\n", u, code_page.Form(static_cast<char16_t>(u)));
  for (unsigned u = 0; u < 0x10000; ++u) std::printf("U %04X %X\n", u, code_page.UpperForm(static_cast<char16_t>(u)));
  auto decode = [&](const std::string& bytes) {
    std::printf("D");
    for (unsigned char byte : bytes) std::printf(" %02X", byte);
    std::printf(" ->");
    for (char16_t unit : code_page.Decode(bytes)) std::printf(" %04X", static_cast<unsigned>(unit));
    std::printf("\n");
  };
  for (unsigned byte = 0; byte < 0x100; ++byte) decode(std::string(1, static_cast<char>(byte)));
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned second = 0x01; second <= 0xFF; ++second) {
      decode(std::string{static_cast<char>(lead), static_cast<char>(second), 'x'});
    }
  }
  return 0;
}
