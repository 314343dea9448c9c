// The host's codecs for the legacy Chinese encodings that the command-line
// converter reads and writes: ICU on Linux (posix/text_codec_icu.cpp),
// Windows' code pages on Windows (windows/text_codec_win32.cpp). Both are
// strict: a byte sequence that is not a character of the encoding, and a
// character that the encoding cannot hold, are reported, never replaced or
// skipped. A byte 0xFF is no character of GBK or Big5 on either. Part of the
// platform seam.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fanjian::platform {

enum class LegacyEncoding {
  kGb18030,    // GB 18030 (Windows code page 54936)
  kGbk,        // GBK (code page 936)
  kBig5,       // Big5 (code page 950)
  kBig5Hkscs,  // Big5 with the Hong Kong supplement (ICU only)
};

// Decodes text that may arrive in pieces.
class LegacyDecoder {
 public:
  virtual ~LegacyDecoder() = default;
  // Appends the code units of `bytes` to `out`; a character cut at the end
  // of `bytes` is kept for the next call. False at the first byte that
  // begins no character of the encoding, whose offset from the start of the
  // input then is `ErrorOffset()`.
  virtual bool Feed(std::string_view bytes, std::u16string& out) = 0;
  // False when the input ended inside a character.
  virtual bool Finish(std::u16string& out) = 0;
  // Forgets all it was fed: the next byte begins a new input, from offset 0.
  virtual void Reset() = 0;
  std::size_t ErrorOffset() const { return error_offset_; }

 protected:
  std::size_t error_offset_ = 0;
};

// Encodes whole characters: `text` never ends inside a surrogate pair.
class LegacyEncoder {
 public:
  virtual ~LegacyEncoder() = default;
  static constexpr std::size_t kAllEncoded = static_cast<std::size_t>(-1);
  // Appends `text` encoded to `out`, up to its first character that the
  // encoding cannot hold, and gives that character's index in `text`, or
  // kAllEncoded.
  virtual std::size_t Feed(std::u16string_view text, std::string& out) = 0;
};

// Throw std::runtime_error when the host has no such codec.
std::unique_ptr<LegacyDecoder> OpenLegacyDecoder(LegacyEncoding encoding);
std::unique_ptr<LegacyEncoder> OpenLegacyEncoder(LegacyEncoding encoding);

}  // namespace fanjian::platform
