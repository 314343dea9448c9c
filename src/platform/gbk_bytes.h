// GBK's second bytes: the bytes that may follow a lead byte (0x81 to 0xFE)
// to end a double-byte character. The one rule for the table's encoding
// check, the GBK decoder's table and Windows' code page 936.
#pragma once

namespace fanjian::platform {

struct ByteRange {
  unsigned char first, last;
};
inline constexpr ByteRange kGbkTrailBytes[] = {{0x40, 0x7E}, {0x80, 0xFE}};

constexpr bool IsGbkTrailByte(unsigned char byte) {
  for (const ByteRange& range : kGbkTrailBytes) {
    if (byte >= range.first && byte <= range.last) return true;
  }
  return false;
}

}  // namespace fanjian::platform
