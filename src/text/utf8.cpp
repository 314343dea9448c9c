#include "text/utf8.h"

#include "text/ascii_runs.h"
#include "text/unicode.h"

namespace fanjian {
namespace {

// The length of the sequence that `lead` starts, or 0 for a byte that starts none.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow `lead` as the first continuation byte.
bool ValidSecond(unsigned char lead, unsigned char byte) {
  switch (lead) {
    case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
    case 0xED: return byte >= 0x80 && byte <= 0x9F;
    case 0xF0: return byte >= 0x90 && byte <= 0xBF;
    case 0xF4: return byte >= 0x80 && byte <= 0x8F;
    default: return byte >= 0x80 && byte <= 0xBF;
  }
}

// Writes the UTF-16 form of `cp` at `out` and gives the position behind it.
char16_t* WriteCodePoint(char32_t cp, char16_t* out) {
  if (cp < kFirstSupplementary) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    *out++ = HighSurrogateOf(cp);
    *out++ = LowSurrogateOf(cp);
  }
  return out;
}

// The end of the run of whole three-byte sequences from `pos` whose leads
// allow any continuation bytes (ReadCommonThreeBytes): most of CJK. Gives
// `each` the code unit of each.
template <class Each>
std::size_t ThreeByteRun(const unsigned char* data, std::size_t size, std::size_t pos, Each each) {
  for (char16_t unit; ReadCommonThreeBytes(data + pos, size - pos, unit); pos += 3) each(unit);
  return pos;
}

}  // namespace

Utf8Sequence ReadUtf8Sequence(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {Utf8Sequence::kWhole, 1, lead};
  const int length = SequenceLength(lead);
  if (length == 0) return {Utf8Sequence::kInvalid, 0, 0};
  char32_t cp = lead & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= size) return {Utf8Sequence::kCut, 0, 0};
    const unsigned char byte = bytes[i];
    if (i == 1 ? !ValidSecond(lead, byte) : (byte & 0xC0) != 0x80) return {Utf8Sequence::kInvalid, i, 0};
    cp = cp << 6 | (byte & 0x3F);
  }
  return {Utf8Sequence::kWhole, length, cp};
}

// Decodes whole sequences from `pos`; stops at the end, at a cut sequence
// (pos is left at its start) or at an invalid byte (false).
bool Utf8Decoder::DecodeFrom(std::string_view bytes, std::size_t& pos, std::u16string& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // No sequence gives more code units than it has bytes: write into room for
  // all of them and cut the string to what was written on the way out.
  const std::size_t start = out.size();
  out.resize(start + (size - pos));
  char16_t* const begin = out.data() + start;
  char16_t* write = begin;
  auto done = [&](bool result) {
    out.resize(start + static_cast<std::size_t>(write - begin));
    return result;
  };
  while (pos < size) {
    if (data[pos] < 0x80) {  // ASCII runs are the common case
      const std::size_t run = CopyLeadingAscii(data + pos, size - pos, write);
      write += run;
      pos += run;
      continue;
    }
    const std::size_t run_start = pos;
    pos = ThreeByteRun(data, size, pos, [&write](char16_t unit) { *write++ = unit; });
    if (pos != run_start) continue;
    const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, size - pos);
    if (sequence.kind == Utf8Sequence::kCut) return done(true);  // wait for more
    if (sequence.kind == Utf8Sequence::kInvalid) {
      error_offset_ = pos + static_cast<std::size_t>(sequence.length);
      return done(false);
    }
    write = WriteCodePoint(sequence.code_point, write);
    pos += static_cast<std::size_t>(sequence.length);
  }
  return done(true);
}

bool Utf8Decoder::Feed(std::string_view bytes, std::u16string& out) {
  std::size_t pos = 0;
  if (!partial_.empty()) {
    // Complete the sequence cut at the end of the last piece.
    std::size_t need = static_cast<std::size_t>(SequenceLength(static_cast<unsigned char>(partial_[0])));
    std::size_t had = partial_.size();
    partial_.append(bytes.substr(0, need - had));
    std::size_t partial_pos = 0;
    if (!DecodeFrom(partial_, partial_pos, out)) {
      error_offset_ += consumed_ - had;
      return false;
    }
    if (partial_pos == 0) {  // still cut
      consumed_ += bytes.size();
      return true;
    }
    pos = need - had;
    partial_.clear();
  }
  if (!DecodeFrom(bytes, pos, out)) {
    error_offset_ += consumed_;
    return false;
  }
  partial_.assign(bytes.substr(pos));
  consumed_ += bytes.size();
  return true;
}

bool IsValidUtf8(std::string_view bytes, std::size_t& error_offset) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  for (std::size_t pos = 0; pos < size;) {
    if (data[pos] < 0x80) {
      // Short runs (a table's '=' and line breaks) a byte at a time.
      if (++pos < size && data[pos] < 0x80) pos += LeadingAscii(data + pos, size - pos);
      continue;
    }
    const std::size_t run_start = pos;
    pos = ThreeByteRun(data, size, pos, [](char16_t) {});
    if (pos != run_start) continue;
    const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, size - pos);
    if (sequence.kind != Utf8Sequence::kWhole) {
      error_offset = pos + (sequence.kind == Utf8Sequence::kInvalid ? static_cast<std::size_t>(sequence.length) : 0);
      return false;
    }
    pos += static_cast<std::size_t>(sequence.length);
  }
  return true;
}

bool Utf8Decoder::Finish() {
  if (partial_.empty()) return true;
  error_offset_ = consumed_ - partial_.size();
  return false;
}

void Utf8Encoder::Feed(std::u16string_view text, std::string& out) {
  // At most three bytes a code unit, and three more for a high surrogate
  // kept from the last piece that turns out to have no partner.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size() + 3);
  char* const begin = out.data() + start;
  char* write = begin;
  const char16_t* const units = text.data();
  const std::size_t size = text.size();
  // Kept in a local: the writes through `write` could otherwise alias it.
  char16_t high_surrogate = high_surrogate_;
  for (std::size_t pos = 0; pos < size;) {
    const char16_t unit = units[pos];
    if (high_surrogate != 0) {
      if (IsLowSurrogate(unit)) {
        write = WriteUtf8(CodePointOf(high_surrogate, unit), write);
        high_surrogate = 0;
        ++pos;
        continue;
      }
      write = WriteUtf8(kReplacementCharacter, write);
      high_surrogate = 0;
    }
    if (unit < 0x80) {
      const std::size_t run = CopyLeadingAscii(units + pos, size - pos, write);
      write += run;
      pos += run;
      continue;
    }
    if (unit >= 0x800 && !IsSurrogate(unit)) {  // three bytes, most of CJK, in a run
      for (; pos < size && units[pos] >= 0x800 && !IsSurrogate(units[pos]); ++pos) {
        write[0] = static_cast<char>(0xE0 | units[pos] >> 12);
        write[1] = static_cast<char>(0x80 | (units[pos] >> 6 & 0x3F));
        write[2] = static_cast<char>(0x80 | (units[pos] & 0x3F));
        write += 3;
      }
      continue;
    }
    ++pos;
    if (IsHighSurrogate(unit)) {
      high_surrogate = unit;
    } else if (IsLowSurrogate(unit)) {
      write = WriteUtf8(kReplacementCharacter, write);
    } else {
      write = WriteUtf8(unit, write);
    }
  }
  high_surrogate_ = high_surrogate;
  out.resize(start + static_cast<std::size_t>(write - begin));
}

void Utf8Encoder::Finish(std::string& out) {
  if (high_surrogate_ != 0) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(WriteUtf8(kReplacementCharacter, bytes) - bytes));
  }
  high_surrogate_ = 0;
}

}  // namespace fanjian
