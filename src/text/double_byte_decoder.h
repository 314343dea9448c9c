// Big5, Big5-HKSCS, GBK and GB 18030, whose characters are one byte, a lead
// byte and one more, or (GB 18030) four bytes, decoded straight to UTF-8
// through a table
// of what the host's codec gives for each byte, pair and four-byte
// sequence. A pair that the codec reads as more than one character, or as
// one beyond the BMP (Big5-HKSCS has both), is read by the codec alone each
// time. The table is asked of the codec once per lead byte (and, for
// four-byte sequences, once per first two bytes), when a text first has it
// (a few microseconds each), and serves every input of a run. Where it has
// no character (bytes that are none, or that the codec gives as more than
// one character), the codec itself takes the rest of the input, so that
// every result, error and offset is the codec's own.
#pragma once

#include "text/utf8.h"
#include "platform/text_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

class DoubleByteTable {
 public:
  // Throws std::runtime_error when the host has no such codec.
  explicit DoubleByteTable(platform::LegacyEncoding encoding);

  // A character's UTF-8 bytes and their number: 0 where the codec is to
  // decide, kLead for a byte that begins a pair, kFour for a pair that
  // begins a four-byte sequence, kUnasked for a pair whose row the codec
  // has not been asked yet, kAlone for a pair that the codec reads alone
  // each time.
  struct Form {
    char bytes[3];
    std::uint8_t length;
  };
  static constexpr std::uint8_t kLead = 0xFF;
  static constexpr std::uint8_t kFour = 0xFE;
  static constexpr std::uint8_t kUnasked = 0xFD;
  static constexpr std::uint8_t kAlone = 0xFC;

  platform::LegacyEncoding Encoding() const { return encoding_; }
  // Each byte below 0x80 is its own character.
  bool AsciiAsIs() const { return ascii_as_is_; }
  const Form& Single(unsigned char byte) const { return singles_[byte]; }
  // The forms of the pairs that each byte begins, by their second byte: a
  // lead byte's row is all kUnasked until Row asks the codec, any other
  // byte's all 0.
  const Form* const* Rows() const { return rows_.data(); }
  const Form* Row(unsigned char lead) { return rows_[lead] != kUnaskedRow.data() ? rows_[lead] : AskRow(lead); }
  // The character of a four-byte sequence whose first two bytes the row
  // gave as kFour, or 0 where the codec is to decide.
  char32_t Four(const unsigned char* bytes);
  // Appends the UTF-8 of what the codec reads `bytes` as, alone: false
  // where it reads no whole character there.
  bool ReadAlone(std::string_view bytes, std::string& utf8);

 private:
  static const std::array<Form, 256> kUnaskedRow;
  static Form FormOf(char16_t unit);
  // What the codec gives for `bytes` alone.
  Form Ask(std::string_view bytes);
  // The same for each of the sequences of `length` bytes in `sequences`,
  // into `forms`.
  void AskEach(std::string_view sequences, std::size_t length, Form* forms);
  const Form* AskRow(unsigned char lead);
  // The characters of the four-byte sequences that begin with `first` and
  // `second`, by (third - 0x81) * 10 + fourth - 0x30.
  const char32_t* AskFours(unsigned char first, unsigned char second);
  // What the codec gives for the `count` four-byte sequences of
  // `sequences` as one character each, into `characters`, 0 for none.
  void AskEachFour(std::string_view sequences, char32_t* characters);
  char32_t AskFour(std::string_view bytes);

  platform::LegacyEncoding encoding_;
  std::unique_ptr<platform::LegacyDecoder> codec_;
  std::array<Form, 256> singles_;
  static const std::array<Form, 256> kNoRow;
  std::array<const Form*, 256> rows_;
  std::array<std::unique_ptr<Form[]>, 256> asked_rows_;
  // GB 18030's four-byte sequences, by (first - 0x81) * 10 + second - 0x30.
  std::vector<std::unique_ptr<char32_t[]>> fours_;
  bool ascii_as_is_ = true;
  std::u16string wide_;
};

// The tables of one run, one for each encoding its inputs are in.
class DoubleByteTables {
 public:
  DoubleByteTable& For(platform::LegacyEncoding encoding);

 private:
  std::vector<std::unique_ptr<DoubleByteTable>> tables_;
};

// Decodes one input.
class DoubleByteDecoder {
 public:
  explicit DoubleByteDecoder(DoubleByteTable& table) : table_(table) {}

  // Appends the characters of `bytes` to `out` as UTF-8; a character cut
  // at the end waits for the next call. False at the first byte that begins
  // no character, whose offset from the input's start is then
  // ErrorOffset().
  // `Text` is std::string or SpanText (span_text.h), which takes at least
  // three bytes for each byte, and 16 more.
  template <class Text>
  bool Feed(std::string_view bytes, Text& out);
  // False when the input ended inside a character.
  bool Finish(std::string& out);
  std::size_t ErrorOffset() const { return error_offset_; }

 private:
  // Decodes the character at `bytes` (`size` of them there) to `write`:
  // its length (0 when it is cut at the end, -1 where the codec is to
  // decide) and the number of bytes written.
  struct Decoded {
    int length;
    int written;
  };
  Decoded DecodeOne(const unsigned char* bytes, std::size_t size, char* write);
  template <class Text>
  bool ToCodec(std::string_view bytes, std::size_t offset, Text& out);
  template <class Text>
  bool FeedCodec(std::string_view bytes, Text& out);

  DoubleByteTable& table_;
  std::string cut_;  // the start of a character that ended the last piece
  std::size_t consumed_ = 0;
  // The codec, from `codec_start_` on, once the table had no character.
  std::unique_ptr<platform::LegacyDecoder> codec_;
  std::size_t codec_start_ = 0;
  std::size_t error_offset_ = 0;
  std::u16string wide_;
  std::string codec_text_;  // what the codec read
  Utf8Encoder utf8_;
};

}  // namespace fanjian
