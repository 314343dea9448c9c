#include "text/text_encoding.h"

#include "text/span_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace fanjian {
namespace {

using Kind = TextEncoding::Kind;
using platform::LegacyEncoding;

// Upper case, without '-' and '_': "utf_16le" and "UTF-16LE" are one name.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    folded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return folded;
}

}  // namespace

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  static const struct {
    const char* folded;
    TextEncoding encoding;
  } kNames[] = {
      {"UTF8", {Kind::kUtf8, LegacyEncoding::kGbk, "UTF-8"}},
      {"UTF16LE", {Kind::kUtf16Le, LegacyEncoding::kGbk, "UTF-16LE"}},
      {"UTF16BE", {Kind::kUtf16Be, LegacyEncoding::kGbk, "UTF-16BE"}},
      {"UTF16", {Kind::kUtf16, LegacyEncoding::kGbk, "UTF-16"}},
      {"GB18030", {Kind::kLegacy, LegacyEncoding::kGb18030, "GB18030"}},
      {"GBK", {Kind::kLegacy, LegacyEncoding::kGbk, "GBK"}},
      {"CP936", {Kind::kLegacy, LegacyEncoding::kGbk, "GBK"}},
      {"WINDOWS936", {Kind::kLegacy, LegacyEncoding::kGbk, "GBK"}},
      {"BIG5", {Kind::kLegacy, LegacyEncoding::kBig5, "BIG5"}},
      {"CP950", {Kind::kLegacy, LegacyEncoding::kBig5, "BIG5"}},
      {"WINDOWS950", {Kind::kLegacy, LegacyEncoding::kBig5, "BIG5"}},
      {"BIG5HKSCS", {Kind::kLegacy, LegacyEncoding::kBig5Hkscs, "BIG5-HKSCS"}},
  };
  const std::string folded = Folded(name);
  for (const auto& entry : kNames) {
    if (folded == entry.folded) return entry.encoding;
  }
  return std::nullopt;
}

namespace {

// The units of `data` from `pos` on, up to the first surrogate or the last
// whole unit, as UTF-8 at `write`: the byte order a template argument and
// everything in locals, so that the loop keeps them in registers.
template <bool kLittle>
std::size_t Utf16Run(const unsigned char* data, std::size_t pos, std::size_t size, char*& write) {
  char* out = write;
  constexpr bool kLittleHost = std::endian::native == std::endian::little;
  constexpr std::uint64_t kNotAscii = kLittle == kLittleHost ? 0xFF80FF80FF80FF80ULL : 0x80FF80FF80FF80FFULL;
  constexpr std::size_t kLowByte = kLittle ? 0 : 1;
  while (pos + 1 < size) {
    const char16_t unit = kLittle ? static_cast<char16_t>(data[pos + 1] << 8 | data[pos])
                                  : static_cast<char16_t>(data[pos] << 8 | data[pos + 1]);
    if (unit < 0x80) {
      // ASCII units four at a time: in a word of eight bytes, each unit's
      // high byte is zero and its low byte below 0x80. The whole word is
      // written, and as much of it kept as is ASCII.
      std::uint64_t word;
      if (size - pos >= 8) {
        std::memcpy(&word, data + pos, sizeof word);
        for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<char>(data[pos + 2 * i + kLowByte]);
        const std::uint64_t high = word & kNotAscii;
        const std::size_t units =
            high == 0 ? 4
                      : static_cast<std::size_t>(kLittleHost ? std::countr_zero(high) : std::countl_zero(high)) / 16;
        out += units;
        pos += 2 * units;
        continue;
      }
      *out++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      out[0] = static_cast<char>(0xC0 | unit >> 6);
      out[1] = static_cast<char>(0x80 | (unit & 0x3F));
      out += 2;
    } else if (!IsSurrogate(unit)) {
      out[0] = static_cast<char>(0xE0 | unit >> 12);
      out[1] = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      out[2] = static_cast<char>(0x80 | (unit & 0x3F));
      out += 3;
    } else {
      break;
    }
    pos += 2;
  }
  write = out;
  return pos;
}

}  // namespace

template <class Text>
bool Utf16Decoder::Feed(std::string_view bytes, Text& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // At most three bytes for each unit, and one more unit from a kept byte.
  const std::size_t had = out.size();
  out.resize(had + 3 * (size / 2 + 1) + 4);
  char* write = out.data() + had;
  auto put = [&](char32_t code) { write = WriteUtf8(code, write); };
  auto unit_at = [&](unsigned char first, unsigned char second) {
    return static_cast<char16_t>(little_endian_ ? second << 8 | first : first << 8 | second);
  };
  // A unit at `offset` from the input's start: a surrogate waits for its
  // pair, and one without it is an error.
  auto take = [&](char16_t unit, std::size_t offset) {
    if (high_ != 0) {
      if (!IsLowSurrogate(unit)) {
        error_offset_ = offset - 2;
        return false;
      }
      put(CodePointOf(high_, unit));
      high_ = 0;
      return true;
    }
    if (IsLowSurrogate(unit)) {
      error_offset_ = offset;
      return false;
    }
    if (IsHighSurrogate(unit)) high_ = unit;
    else put(unit);
    return true;
  };
  auto end = [&](bool whole) {
    out.resize(static_cast<std::size_t>(write - out.data()));
    return whole;
  };

  std::size_t pos = 0;
  if (!odd_byte_.empty() && size > 0) {
    const char16_t unit = unit_at(static_cast<unsigned char>(odd_byte_[0]), data[0]);
    odd_byte_.clear();
    pos = 1;
    if (!take(unit, consumed_ - 1)) return end(false);
  }
  while (pos + 1 < size) {
    if (high_ == 0) {
      pos = little_endian_ ? Utf16Run<true>(data, pos, size, write) : Utf16Run<false>(data, pos, size, write);
      if (pos + 1 >= size) break;
    }
    // A surrogate, or the unit after a high one.
    if (!take(unit_at(data[pos], data[pos + 1]), consumed_ + pos)) return end(false);
    pos += 2;
  }
  if (pos < size) odd_byte_.assign(1, bytes[pos]);
  consumed_ += size;
  return end(true);
}

template bool Utf16Decoder::Feed(std::string_view, std::string&);
template bool Utf16Decoder::Feed(std::string_view, SpanText&);

bool Utf16Decoder::Finish() {
  if (high_ != 0) {
    error_offset_ = consumed_ - odd_byte_.size() - 2;
    return false;
  }
  if (!odd_byte_.empty()) {
    error_offset_ = consumed_ - 1;
    return false;
  }
  return true;
}

void AppendUtf16(std::u16string_view text, bool little_endian, std::string& out) {
  const std::size_t had = out.size();
  out.resize(had + 2 * text.size());
  char* write = out.data() + had;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    *write++ = little_endian ? low : high;
    *write++ = little_endian ? high : low;
  }
}

namespace {

template <bool kLittle>
char* Utf8AsUtf16(const unsigned char* read, const unsigned char* const end, char* write) {
  constexpr int kHigh = kLittle ? 1 : 0, kLow = 1 - kHigh;
  auto put = [&](char32_t unit) {
    write[kHigh] = static_cast<char>(unit >> 8);
    write[kLow] = static_cast<char>(unit & 0xFF);
    write += 2;
  };
  while (read < end) {
    if (*read < 0x80) {
      // Eight bytes at a time: all written, and as many kept as are ASCII.
      if (end - read >= 8) {
        std::uint64_t word;
        std::memcpy(&word, read, sizeof word);
        char units[16];
        for (int i = 0; i < 8; ++i) {
          units[2 * i + kLow] = static_cast<char>(read[i]);
          units[2 * i + kHigh] = 0;
        }
        std::memcpy(write, units, sizeof units);
        const std::uint64_t high = word & 0x8080808080808080ULL;
        const int ascii = high == 0 ? 8
                                    : (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                                   : std::countl_zero(high)) / 8;
        write += 2 * ascii;
        read += ascii;
        continue;
      }
      put(*read++);
      continue;
    }
    if ((*read & 0xF0) == 0xE0) {  // three bytes, as Chinese has them
      put(static_cast<char32_t>((read[0] & 0x0F) << 12 | (read[1] & 0x3F) << 6 | (read[2] & 0x3F)));
      read += 3;
      continue;
    }
    int length;
    const char32_t code_point = ReadValidUtf8(read, length);
    read += length;
    if (code_point < kFirstSupplementary) {
      put(code_point);
    } else {
      put(HighSurrogateOf(code_point));
      put(LowSurrogateOf(code_point));
    }
  }
  return write;
}

}  // namespace

template <class Text>
void AppendUtf8AsUtf16(std::string_view utf8, bool little_endian, Text& out) {
  const auto* read = reinterpret_cast<const unsigned char*>(utf8.data());
  // At most two bytes for each byte, and the last block of eight.
  const std::size_t had = out.size();
  out.resize(had + 2 * utf8.size() + 16);
  char* const write = out.data() + had;
  char* const end = little_endian ? Utf8AsUtf16<true>(read, read + utf8.size(), write)
                                  : Utf8AsUtf16<false>(read, read + utf8.size(), write);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

template void AppendUtf8AsUtf16(std::string_view, bool, std::string&);
template void AppendUtf8AsUtf16(std::string_view, bool, SpanText&);

}  // namespace fanjian
