#include "text/exact_encoder.h"

#include "text/unicode.h"

#include <algorithm>

namespace fanjian {
namespace {

constexpr std::uint8_t kReadsBack = 1;
constexpr std::uint8_t kOneWay = 2;

// U+E000 to U+F8FF, and the high surrogates of planes 15 and 16 (U+F0000
// to U+10FFFF): one range of code units, from 0xDB80 to 0xF8FF, with the
// low surrogates between them.
constexpr unsigned kFirstUnit = 0xDB80, kUnitRange = 0xF900 - 0xDB80;
constexpr std::size_t kBmpPrivateUse = 0xF900 - 0xE000;
constexpr std::size_t kPlanePrivateUse = kLastCodePoint + 1 - 0xF0000;

bool MayBePrivateUse(char16_t unit) { return static_cast<char16_t>(unit - kFirstUnit) < kUnitRange; }

// Whether any unit of `units` may begin a private-use character: without a
// branch in the loop, so that the compiler takes many units at a time.
bool AnyMayBePrivateUse(const char16_t* units, std::size_t count) {
  unsigned any = 0;
  for (std::size_t i = 0; i < count; ++i) any |= static_cast<std::uint16_t>(units[i] - kFirstUnit) < kUnitRange;
  return any != 0;
}

}  // namespace

ExactEncoder::ExactEncoder(platform::LegacyEncoding encoding)
    : encoding_(encoding), encoder_(platform::OpenLegacyEncoder(encoding)) {}

std::size_t ExactEncoder::Feed(std::u16string_view text, std::string& out) {
  const std::size_t one_way = FirstOneWay(text);
  const std::size_t stop = encoder_->Feed(text.substr(0, one_way), out);
  if (stop != kAllEncoded) return stop;
  return one_way == text.size() ? kAllEncoded : one_way;
}

std::size_t ExactEncoder::FirstOneWay(std::u16string_view text) {
  constexpr std::size_t kBlock = 256;
  for (std::size_t block = 0; block < text.size(); block += kBlock) {
    const std::size_t end = std::min(text.size(), block + kBlock);
    if (!AnyMayBePrivateUse(text.data() + block, end - block)) continue;
    for (std::size_t i = block; i < end; ++i) {
      const char16_t unit = text[i];
      if (!MayBePrivateUse(unit)) continue;
      std::size_t index;
      std::size_t length = 1;
      if (unit >= 0xE000) {
        index = unit - 0xE000;
      } else if (IsHighSurrogate(unit) && i + 1 < text.size()) {  // a high surrogate and its low one
        const char32_t code = CodePointOf(unit, text[i + 1]);
        index = kBmpPrivateUse + (code - 0xF0000);
        length = 2;
      } else {
        continue;  // a low surrogate
      }
      if (private_use_.empty()) private_use_.resize(kBmpPrivateUse + kPlanePrivateUse);
      std::uint8_t& state = private_use_[index];
      if (state == 0) state = ReadsBack(text.substr(i, length)) ? kReadsBack : kOneWay;
      if (state == kOneWay) return i;
      i += length - 1;
    }
  }
  return text.size();
}

bool ExactEncoder::ReadsBack(std::u16string_view character) {
  bytes_.clear();
  if (encoder_->Feed(character, bytes_) != kAllEncoded) return false;
  if (!decoder_) decoder_ = platform::OpenLegacyDecoder(encoding_);
  decoder_->Reset();
  back_.clear();
  return decoder_->Feed(bytes_, back_) && decoder_->Finish(back_) && back_ == character;
}

}  // namespace fanjian
