// Big5 and GBK, whose characters are one byte or a lead byte and one more,
// decoded straight to UTF-8 through a table of what the host's codec gives
// for each byte and each pair. The table is asked of the codec once per
// lead byte, when a text first has it (a few microseconds each), and serves
// every input of a run. Where it has no character (bytes that are none, or
// that the codec gives as more than one unit), the codec itself takes the
// rest of the input, so that every result, error and offset is the codec's
// own.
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
  // True for the encodings it takes: BIG5 and GBK.
  static bool Takes(platform::LegacyEncoding encoding);
  explicit DoubleByteTable(platform::LegacyEncoding encoding);

  // A character's UTF-8 bytes and their number: 0 where the codec is to
  // decide, kLead for a byte that begins a pair.
  struct Form {
    char bytes[3];
    std::uint8_t length;
  };
  static constexpr std::uint8_t kLead = 0xFF;

  platform::LegacyEncoding Encoding() const { return encoding_; }
  // Each byte below 0x80 is its own character.
  bool AsciiAsIs() const { return ascii_as_is_; }
  const Form& Single(unsigned char byte) const { return singles_[byte]; }
  // The forms of the pairs that `lead` begins, by their second byte.
  const Form* Row(unsigned char lead) {
    const Form* row = rows_[lead].get();
    return row ? row : AskRow(lead);
  }

 private:
  static Form FormOf(char16_t unit);
  // What the codec gives for `bytes` alone.
  Form Ask(std::string_view bytes);
  // The same for each of the sequences of `length` bytes in `sequences`,
  // into `forms`.
  void AskEach(std::string_view sequences, std::size_t length, Form* forms);
  const Form* AskRow(unsigned char lead);

  platform::LegacyEncoding encoding_;
  std::unique_ptr<platform::LegacyDecoder> codec_;
  std::array<Form, 256> singles_;
  std::array<std::unique_ptr<Form[]>, 256> rows_;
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

  // Appends the characters of `bytes` to `out` as UTF-8; a lead byte at the
  // end waits for the next call. False at the first byte that begins no
  // character, whose offset from the input's start is then ErrorOffset().
  bool Feed(std::string_view bytes, std::string& out);
  // False when the input ended inside a character.
  bool Finish(std::string& out);
  std::size_t ErrorOffset() const { return error_offset_; }

 private:
  bool ToCodec(std::string_view bytes, std::size_t offset, std::string& out);
  bool FeedCodec(std::string_view bytes, std::string& out);

  DoubleByteTable& table_;
  int cut_lead_ = -1;  // a lead byte that ended the last piece
  std::size_t consumed_ = 0;
  // The codec, from `codec_start_` on, once the table had no character.
  std::unique_ptr<platform::LegacyDecoder> codec_;
  std::size_t codec_start_ = 0;
  std::size_t error_offset_ = 0;
  std::u16string wide_;
  Utf8Encoder utf8_;
};

}  // namespace fanjian
