// The output's legacy encoding, written only in forms that read back: each
// character the host's codec writes, the same codec reads as that character
// again.
//
// The codecs are exact outside the private-use areas: no fallback mappings,
// no best-fit forms. Inside them both hosts write forms that do not read
// back: ICU takes a private-use character's fallback mapping even with
// fallbacks off (U+E000 in Big5-HKSCS as FA 40, which reads as U+20547), and
// Windows writes U+F8F5 in GBK and U+F8F8 in Big5 as 0xFF, a byte that its
// strict decoding does not take. So a private-use character is written only
// once its bytes have read back as itself: asked of the codec the first time
// a run meets it.
#pragma once

#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {

class ExactEncoder {
 public:
  // Throws std::runtime_error when the host has no such codec.
  explicit ExactEncoder(platform::LegacyEncoding encoding);

  static constexpr std::size_t kAllEncoded = platform::LegacyEncoder::kAllEncoded;
  // Appends `text` encoded to `out`, up to its first character that has no
  // form that reads back, and gives that character's index in `text`, or
  // kAllEncoded. `text` never ends inside a surrogate pair.
  std::size_t Feed(std::u16string_view text, std::string& out);

 private:
  // The index of the first private-use character in `text` whose form does
  // not read back, or text.size().
  std::size_t FirstOneWay(std::u16string_view text);
  bool ReadsBack(std::u16string_view character);

  platform::LegacyEncoding encoding_;
  std::unique_ptr<platform::LegacyEncoder> encoder_;
  std::unique_ptr<platform::LegacyDecoder> decoder_;  // from the first private-use character on
  // For each private-use code point, U+E000 to U+F8FF and then planes 15
  // and 16: 0 not asked yet, kReadsBack, kOneWay.
  std::vector<std::uint8_t> private_use_;
  std::string bytes_;
  std::u16string back_;
};

}  // namespace fanjian
