// The encodings that the command-line converter reads and writes: UTF-8
// (the default), UTF-16 in either byte order, and the legacy Chinese
// encodings that the host's codecs give (platform/text_codec.h).
#pragma once

#include "platform/text_codec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fanjian {

struct TextEncoding {
  enum class Kind {
    kUtf8,
    kUtf16Le,
    kUtf16Be,
    kUtf16,  // the byte order its byte order mark names; big-endian without one
    kLegacy,
  };
  Kind kind = Kind::kUtf8;
  platform::LegacyEncoding legacy = platform::LegacyEncoding::kGbk;
  const char* name = "UTF-8";  // as messages show it

  bool IsUnicode() const { return kind != Kind::kLegacy; }
};

// The encoding of a name as iconv and ICU spell it, in any letter case:
// UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK (CP936), BIG5 (CP950),
// BIG5-HKSCS, and their usual other spellings. Nothing for another name.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The names that EncodingNamed takes, for the help and errors.
inline constexpr char kEncodingNames[] = "UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK, BIG5, BIG5-HKSCS";

// Decodes UTF-16 that may arrive in pieces to UTF-8, rejecting lone
// surrogates.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool little_endian) : little_endian_(little_endian) {}
  // Appends the characters of `bytes` to `out` as UTF-8; a unit or surrogate
  // pair cut at the end is kept for the next call. False at a lone
  // surrogate, whose offset from the start of the input then is
  // `ErrorOffset()`.
  // `Text` is std::string or SpanText (span_text.h), which takes at least
  // 1.5 bytes for each byte, and 16 more.
  template <class Text>
  bool Feed(std::string_view bytes, Text& out);
  // False when the input ended inside a code unit or a surrogate pair.
  bool Finish();
  std::size_t ErrorOffset() const { return error_offset_; }

 private:
  bool little_endian_;
  std::string odd_byte_;      // a code unit's first byte
  char16_t high_ = 0;         // a high surrogate waiting for its low one
  std::size_t consumed_ = 0;  // bytes of the input before the current piece
  std::size_t error_offset_ = 0;
};

// Appends `text` as UTF-16 bytes in the given byte order.
void AppendUtf16(std::u16string_view text, bool little_endian, std::string& out);
// Appends `utf8`, valid and of whole characters, as UTF-16 bytes in the
// given byte order. `Text` is std::string or SpanText (span_text.h), which
// takes at least two bytes for each byte, and 16 more.
template <class Text>
void AppendUtf8AsUtf16(std::string_view utf8, bool little_endian, Text& out);

}  // namespace fanjian
