#include "text/reading_cost.h"

#include "text/code_page.h"
#include "text/common_hanzi.h"
#include "text/utf8.h"

#include <bitset>

namespace fanjian {
namespace {

constexpr std::uint64_t kCommonHan = 12;
constexpr std::uint64_t kOtherHan = 16;
constexpr std::uint64_t kAscii = 12;
constexpr std::uint64_t kOther = 24;

std::uint64_t CodePointCost(char32_t cp) {
  if (IsCommonHanzi(cp)) return kCommonHan;
  if (cp >= 0x4E00 && cp <= 0x9FFF) return kOtherHan;
  return cp > 0xFFFF ? 2 * kOther : kOther;
}

// The Han characters among GBK's two-byte codes, and the common ones among
// them, indexed by (lead - 0x80, trail): the forms of U+4E00 to U+9FA5,
// which GBK holds exactly, so that no host decoder is asked.
struct GbkHan {
  std::bitset<0x8000> han;
  std::bitset<0x8000> common;

  GbkHan() {
    const AnsiCodePage& code_page = AnsiCodePage::Gbk();
    for (char32_t cp = kFirstCommonHanzi; cp <= kLastCommonHanzi; ++cp) {
      const PackedForm form = code_page.Form(static_cast<char16_t>(cp));
      if (form < 0x8100) continue;
      han.set(form - 0x8000u);
      if (IsCommonHanzi(cp)) common.set(form - 0x8000u);
    }
  }
};

}  // namespace

std::uint64_t Utf8ReadingCost(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::uint64_t cost = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    int length = 0;
    const char32_t code_point = ReadValidUtf8(bytes + pos, length);
    cost += code_point < 0x80 ? kAscii : CodePointCost(code_point);
    pos += static_cast<std::size_t>(length);
  }
  return cost;
}

std::uint64_t GbkReadingCost(std::string_view text) {
  static const GbkHan gbk_han;
  std::uint64_t cost = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      cost += kAscii;
      ++pos;
    } else if (byte == 0x80 || pos + 1 == text.size()) {  // the euro sign, or a cut code
      cost += kOther;
      ++pos;
    } else {
      const std::size_t code = (byte - 0x80u) << 8 | static_cast<unsigned char>(text[pos + 1]);
      cost += gbk_han.common[code] ? kCommonHan : gbk_han.han[code] ? kOtherHan : kOther;
      pos += 2;
    }
  }
  return cost;
}

}  // namespace fanjian
