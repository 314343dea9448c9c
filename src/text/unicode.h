// The facts of Unicode that every decoder, encoder and check of the program
// uses: surrogates, byte-order marks, the limits of code points. Those that
// the platform's code needs too are kept in platform/unicode_facts.h and
// given here under the same names.
#pragma once

#include "platform/unicode_facts.h"

#include <string_view>

namespace fanjian {

using platform::ByteOrderMark;
using platform::ByteOrderMarkOf;
using platform::IsHighSurrogate;
using platform::IsLowSurrogate;
using platform::IsSurrogate;
using platform::kFirstHighSurrogate;
using platform::kFirstLowSurrogate;
using platform::kLastSurrogate;
using platform::kUtf16BeBom;
using platform::kUtf16LeBom;
using platform::kUtf8Bom;

inline constexpr char32_t kFirstSupplementary = 0x10000;
inline constexpr char32_t kLastCodePoint = 0x10FFFF;
inline constexpr char16_t kByteOrderMark = 0xFEFF;
// What stands for a character that cannot be decoded or encoded.
inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// True while `start` is the beginning of a byte-order mark but not yet the
// whole of one: more bytes may make it one.
constexpr bool MayBecomeByteOrderMark(std::string_view start) {
  if (start.empty()) return false;
  for (const std::string_view mark : {kUtf8Bom, kUtf16LeBom, kUtf16BeBom}) {
    if (start.size() < mark.size() && mark.starts_with(start)) return true;
  }
  return false;
}

// A supplementary code point from its two surrogates, and back.
constexpr char32_t CodePointOf(char16_t high, char16_t low) {
  return kFirstSupplementary + (static_cast<char32_t>(high - kFirstHighSurrogate) << 10) + (low - kFirstLowSurrogate);
}
constexpr char16_t HighSurrogateOf(char32_t code_point) {
  return static_cast<char16_t>(kFirstHighSurrogate + ((code_point - kFirstSupplementary) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t code_point) {
  return static_cast<char16_t>(kFirstLowSurrogate + ((code_point - kFirstSupplementary) & 0x3FF));
}

}  // namespace fanjian
