// The facts of Unicode that the platform's own code needs: the surrogates'
// ranges and the byte-order marks. text/unicode.h gives them to the rest of
// the program with the others; nothing else spells them out.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace fanjian::platform {

inline constexpr char16_t kFirstHighSurrogate = 0xD800;
inline constexpr char16_t kFirstLowSurrogate = 0xDC00;
inline constexpr char16_t kLastSurrogate = 0xDFFF;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= kFirstLowSurrogate && unit <= kLastSurrogate; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= kFirstHighSurrogate && unit <= kLastSurrogate; }

// The byte-order mark in each form that the program reads and writes.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// The encoding that a byte-order mark at the start of some bytes names, and
// the mark's length.
struct ByteOrderMark {
  enum Form { kUtf8, kUtf16Le, kUtf16Be } form;
  std::size_t length;
  bool IsUtf16() const { return form != kUtf8; }
};
constexpr std::optional<ByteOrderMark> ByteOrderMarkOf(std::string_view start) {
  if (start.starts_with(kUtf8Bom)) return ByteOrderMark{ByteOrderMark::kUtf8, kUtf8Bom.size()};
  if (start.starts_with(kUtf16LeBom)) return ByteOrderMark{ByteOrderMark::kUtf16Le, kUtf16LeBom.size()};
  if (start.starts_with(kUtf16BeBom)) return ByteOrderMark{ByteOrderMark::kUtf16Be, kUtf16BeBom.size()};
  return std::nullopt;
}

}  // namespace fanjian::platform
