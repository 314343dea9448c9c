// UTF-8 to and from UTF-16: tables, the converter's encodings, dropped paths.
#pragma once

#include "text/unicode.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace fanjian {

// Writes the UTF-8 form of `cp` at `out` and gives the position behind it.
inline char* WriteUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < kFirstSupplementary) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Decodes UTF-8 that may arrive in pieces. Rejects what is not valid UTF-8:
// overlong forms, surrogates, values above U+10FFFF, stray bytes.
class Utf8Decoder {
 public:
  // Appends the code units of `bytes` to `out`; a sequence cut at the end of
  // `bytes` is kept for the next call. False at the first invalid byte, whose
  // offset from the start of the input then is `ErrorOffset()`.
  bool Feed(std::string_view bytes, std::u16string& out);
  // False when the input ended inside a sequence.
  bool Finish();
  std::size_t ErrorOffset() const { return error_offset_; }

 private:
  bool DecodeFrom(std::string_view bytes, std::size_t& pos, std::u16string& out);

  std::string partial_;
  std::size_t consumed_ = 0;  // bytes of the input before the current piece
  std::size_t error_offset_ = 0;
};

// True when `bytes` are valid UTF-8 to their end; otherwise false, with
// the offset of the first invalid byte, or of a sequence cut at the end, in
// `error_offset` (as Utf8Decoder gives it).
bool IsValidUtf8(std::string_view bytes, std::size_t& error_offset);

// The code point of the sequence at `bytes`, which is valid UTF-8, and its
// length in bytes.
inline char32_t ReadValidUtf8(const unsigned char* bytes, int& length) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if (lead < 0xE0) {
    length = 2;
    return static_cast<char32_t>((lead & 0x1F) << 6 | (bytes[1] & 0x3F));
  }
  if (lead < 0xF0) {
    length = 3;
    return static_cast<char32_t>((lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
  }
  length = 4;
  return static_cast<char32_t>((lead & 0x07) << 18 | (bytes[1] & 0x3F) << 12 | (bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F));
}

// The code unit of the three bytes at `bytes` (`size` of them there) where
// they are a whole sequence whose lead byte takes any continuation bytes (E1
// to EF but ED): most of CJK, which the decoders take first; false for any
// other bytes, which ReadUtf8Sequence then reads.
inline bool ReadCommonThreeBytes(const unsigned char* bytes, std::size_t size, char16_t& unit) {
  if (size < 3) return false;
  const unsigned first = bytes[0];
  const unsigned second = bytes[1];
  const unsigned third = bytes[2];
  if (first - 0xE1 > 0xEF - 0xE1 || first == 0xED || ((second ^ 0x80) | (third ^ 0x80)) > 0x3F) return false;
  unit = static_cast<char16_t>((first & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F));
  return true;
}

// The UTF-8 sequence at the start of some bytes: whole (its length and code
// point), cut at their end (the bytes there are valid so far), or invalid
// (`length` is then the offset of the first bad byte).
struct Utf8Sequence {
  enum Kind { kWhole, kCut, kInvalid } kind;
  int length;
  char32_t code_point;
};
Utf8Sequence ReadUtf8Sequence(const unsigned char* bytes, std::size_t size);

// Appends `text` as UTF-8. A surrogate cut at the end of `text` is kept for
// the next call; one without its partner is written as U+FFFD.
class Utf8Encoder {
 public:
  void Feed(std::u16string_view text, std::string& out);
  void Finish(std::string& out);

 private:
  char16_t high_surrogate_ = 0;
};

// Appends a whole text as UTF-8; a surrogate without its partner is
// written as U+FFFD.
inline void AppendUtf8(std::u16string_view text, std::string& out) {
  Utf8Encoder encoder;
  encoder.Feed(text, out);
  encoder.Finish(out);
}

inline std::string Utf8Of(std::u16string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

}  // namespace fanjian
