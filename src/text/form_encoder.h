// The output's legacy encoding written straight from UTF-8 through a table
// of each character's form: the ExactEncoder's own (exact_encoder.h), asked
// once per block of 256 code points, when a text first has one of them, in
// one call for the whole block. The forms are those that read back, and
// refusals are the ExactEncoder's, since its codec encodes each character on
// its own.
#pragma once

#include "text/exact_encoder.h"
#include "platform/text_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

class FormEncoder {
 public:
  // Throws std::runtime_error when the host has no such codec.
  explicit FormEncoder(platform::LegacyEncoding encoding);

  static constexpr std::size_t kAllEncoded = ExactEncoder::kAllEncoded;
  // Appends `utf8` (valid, whole characters) encoded to `out`, up to its
  // first character that has no form that reads back, and gives that
  // character's offset in `utf8`, or kAllEncoded. `Text` is std::string
  // or SpanText (span_text.h), which takes at least two bytes for each
  // byte, and 16 more.
  template <class Text>
  std::size_t Feed(std::string_view utf8, Text& out);

 private:
  // A character's bytes and their number: 0 where it has no form, kUnasked
  // before its block is asked, kByCodec where the ExactEncoder writes it
  // each time (a form longer than four bytes, or none at all).
  struct Form {
    char bytes[4];
    std::uint8_t length;
  };
  static constexpr std::uint8_t kUnasked = 0xFF;
  static constexpr std::uint8_t kByCodec = 0xFE;
  static constexpr std::size_t kBlocks = (0x10FFFF >> 8) + 1;
  static const std::array<Form, 256> kUnaskedBlock;

  const Form* AskBlock(char32_t block);
  Form AskAlone(char32_t code_point);

  ExactEncoder exact_;
  std::array<const Form*, kBlocks> blocks_;
  std::vector<std::unique_ptr<Form[]>> asked_;
  bool ascii_as_is_ = true;
  std::u16string text_;
  std::string bytes_;  // what the exact encoder wrote
};

}  // namespace fanjian
