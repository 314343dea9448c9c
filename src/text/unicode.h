// The facts of Unicode that every decoder, encoder and check of the program
// uses: surrogates, byte-order marks, the limits of code points.
#pragma once

#include <string_view>

namespace fanjian {

inline constexpr char32_t kFirstSupplementary = 0x10000;
inline constexpr char32_t kLastCodePoint = 0x10FFFF;
inline constexpr char16_t kFirstHighSurrogate = 0xD800;
inline constexpr char16_t kFirstLowSurrogate = 0xDC00;
inline constexpr char16_t kLastSurrogate = 0xDFFF;
inline constexpr char16_t kByteOrderMark = 0xFEFF;

// The byte-order mark in each form that the program reads and writes.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= kFirstLowSurrogate && unit <= kLastSurrogate; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= kFirstHighSurrogate && unit <= kLastSurrogate; }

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
