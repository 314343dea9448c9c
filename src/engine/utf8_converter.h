// The stream converter's converter of one UTF-8 text, which reads the text
// in pieces and writes the result to a sink as it goes. ConvertStream and
// the converter of pieces on several threads (piece_stream.h) drive it.
#pragma once

#include "text/ascii_runs.h"
#include "engine/convert_stream.h"
#include "engine/convert_text.h"
#include "engine/unicode_converter.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace fanjian {
namespace utf8_stream {

// Output is handed to the sink in slices of at most this many bytes.
inline constexpr std::size_t kWriteBytes = 1 << 16;
// The longest span, in code units.
inline constexpr std::size_t kLongestSpan = 4;
// Enough bytes for any span and the code unit after it: five characters.
inline constexpr std::size_t kLent = (kLongestSpan + 1) * 4;

inline char16_t HighSurrogate(char32_t cp) { return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)); }

inline void AppendUnits(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    out.push_back(HighSurrogate(cp));
    out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

// The converter of one UTF-8 text, straight from bytes to bytes where it can.
//
// Most characters have a result of their own wherever the walk meets them:
// they begin no name longer than themselves (UnitStarts), or they do, but no
// name begins with them and the character after them (the index's filter of
// first pairs). Their results are the same every time: the character itself
// or its value, both as UTF-8, kept for each code unit from its first time.
// So most of the text goes from the input's bytes to the output's in one
// step, with no UTF-16 on the way. At the others, the span and the code
// unit after it are decoded and the walk's step there is taken as the walk
// takes it (FindSpanAt). Only the end of a text, where the fillers come
// in, is walked by the Unicode converter.
class Utf8Converter {
 public:
  Utf8Converter(ConversionCache::Learned& learned, const THashedStringList& table, ByteSink& sink)
      : table_(table),
        look_(table.Starts().NeedLook()),
        ascii_may_change_(table.Starts().MayChange().HasAscii()),
        results_(learned.results),
        long_results_(learned.long_results),
        converter_(learned.converter),
        sink_(sink) {}

  // Where the input's bytes and code units so far are counted from: a text
  // converted in pieces goes on from where the pieces before it ended.
  void StartAt(std::size_t consumed, std::size_t units) {
    consumed_ = consumed;
    units_ = units;
  }
  std::size_t Units() const { return units_; }

  // Converts the next bytes of the text; keeps back a sequence cut at their
  // end, and a character whose span reaches past it.
  void Feed(std::string_view bytes) {
    std::size_t pos = 0;
    if (!kept_.empty()) {
      // The kept bytes with enough of the new ones behind them for the
      // conversion to get past them; the rest is converted where it lies.
      const std::size_t kept = kept_.size();
      kept_.append(bytes.substr(0, std::min(bytes.size(), kLent)));
      const std::size_t done = Convert(kept_, consumed_ - kept);
      if (done < kept) {  // too few new bytes: keep them all
        kept_.erase(0, done);
        consumed_ += bytes.size();
        return;
      }
      pos = done - kept;
      kept_.clear();
    }
    const std::size_t done = pos + Convert(bytes.substr(pos), consumed_ + pos);
    kept_.assign(bytes.substr(done));
    consumed_ += bytes.size();
  }

  // The text so far ends in a line break, which no span reaches across:
  // converts what was kept back as the end of a text. More may follow.
  void EndStretch() {
    if (kept_.empty()) return;
    stretch_.clear();
    const auto* data = reinterpret_cast<const unsigned char*>(kept_.data());
    for (std::size_t pos = 0; pos < kept_.size();) {
      const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, kept_.size() - pos);
      if (sequence.kind != Utf8Sequence::kWhole) {
        throw InvalidUtf8Error(consumed_ - kept_.size() + pos +
                               (sequence.kind == Utf8Sequence::kInvalid ? sequence.length : 0));
      }
      AppendUnits(sequence.code_point, stretch_);
      pos += static_cast<std::size_t>(sequence.length);
    }
    kept_.clear();
    units_ += stretch_.size();
    wide_.clear();
    converter_.WalkStretch(stretch_, true, FillerCount(units_), wide_);
    PutWide(wide_);
  }

  // The text has ended.
  void Finish() {
    EndStretch();
    WriteOut();
  }

  // Hands what is converted to the sink.
  void WriteOut() {
    if (write_ != out_.get()) sink_.Write(std::string_view(out_.get(), static_cast<std::size_t>(write_ - out_.get())));
    write_ = out_.get();
  }

 private:
  using Result = ConversionCache::Result;

  // Reads the character at `data[pos]`: false when there is none yet (the
  // end, or a sequence cut there). `offset` is the input's offset of `data`.
  static bool Read(const unsigned char* data, std::size_t pos, std::size_t size, std::size_t offset,
                   std::size_t& length, char32_t& cp) {
    if (pos >= size) return false;
    const unsigned first = data[pos];
    if (first < 0x80) {  // the ASCII after a character, as a line's end
      length = 1;
      cp = first;
      return true;
    }
    if (first - 0xE1 <= 0xEF - 0xE1 && first != 0xED && size - pos >= 3 &&
        ((data[pos + 1] ^ 0x80) | (data[pos + 2] ^ 0x80)) <= 0x3F) {
      // Three bytes whose lead allows any continuation bytes: most of CJK.
      length = 3;
      cp = (first & 0x0F) << 12 | (data[pos + 1] & 0x3F) << 6 | (data[pos + 2] & 0x3F);
      return true;
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, size - pos);
    if (sequence.kind == Utf8Sequence::kCut) return false;
    if (sequence.kind == Utf8Sequence::kInvalid) {
      throw InvalidUtf8Error(offset + pos + static_cast<std::size_t>(sequence.length));
    }
    length = static_cast<std::size_t>(sequence.length);
    cp = sequence.code_point;
    return true;
  }

  // Converts from the start of `bytes`, the input's bytes from `offset` on,
  // and gives how far it got: to their end, or to where the rest must wait
  // for more bytes. Throws InvalidUtf8Error at an invalid sequence.
  std::size_t Convert(std::string_view bytes, std::size_t offset) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const AnsiCodePage& code_page = AnsiCodePage::Gbk();
    const NameIndex& index = table_.Index();
    const UnitSet& look = look_;
    const UnitStarts& starts = table_.Starts();
    std::size_t pos = 0;
    std::size_t units = units_;
    // The character at pos when it has been read already (as the one after
    // the character before): its length, or 0.
    std::size_t read_length = 0;
    char32_t read_cp = 0;
    PackedForm read_form = 0;  // its upper-cased form
    // Hands the position to the walk; false where its step needs bytes that
    // have not come yet.
    auto walk_here = [&] {
      units_ = units;
      const std::size_t walked = WalkFrom(bytes, pos, offset);
      if (walked == pos) return false;
      pos = walked;
      units = units_;
      return true;
    };
    while (pos < size) {
      if (Room() < Result::kShort) WriteOut();
      const unsigned first = data[pos];
      if (first < 0x80 && !ascii_may_change_) {
        const std::size_t run = LeadingAscii(data + pos, std::min(size - pos, Room()));
        std::memcpy(write_, data + pos, run);
        write_ += run;
        pos += run;
        units += run;
        read_length = 0;
        continue;
      }
      // The character at pos: `length` bytes.
      std::size_t length = read_length;
      char32_t cp = read_cp;
      const bool was_read = length != 0;
      read_length = 0;
      if (!was_read && !Read(data, pos, size, offset, length, cp)) break;
      if (cp >= 0x10000) {
        // Outside the BMP: a surrogate pair, which stays unless a name may
        // begin with its high half.
        if (look.Has(HighSurrogate(cp))) {
          if (!walk_here()) break;
          continue;
        }
        std::memcpy(write_, data + pos, 4);
        write_ += 4;
        pos += 4;
        units += 2;
        continue;
      }
      const auto unit = static_cast<char16_t>(cp);
      // Longer spans may begin here: where a name begins with this
      // character and the next, the walk takes this position. (Where the
      // pair's filter says so of a character that begins no longer name,
      // the walk finds what it finds alone.)
      if (starts.AsksAt(unit)) {
        if (!Read(data, pos + length, size, offset, read_length, read_cp)) break;
        const char16_t next = read_cp < 0x10000 ? static_cast<char16_t>(read_cp) : HighSurrogate(read_cp);
        const PackedForm first_form = was_read ? read_form : code_page.UpperForm(unit);
        const PackedForm second_form = code_page.UpperForm(next);
        read_form = second_form;
        if (index.MayBeginPair(first_form, second_form)) {
          read_length = 0;
          if (!walk_here()) break;
          continue;
        }
      }
      // Its result is its own.
      const Result& result = ResultOf(unit);
      const std::uint32_t result_length = result.length_and_one - 1;
      if (result_length <= Result::kShort) {
        std::memcpy(write_, &result.bytes, Result::kShort);
        write_ += result_length;
      } else {
        Put(std::string_view(long_results_).substr(result.bytes, result_length));
      }
      pos += length;
      ++units;
    }
    units_ = units;
    return pos;
  }

  const Result& ResultOf(char16_t unit) {
    if (results_ && results_[unit].length_and_one != 0) return results_[unit];
    return FindResult(unit);
  }

  const Result& FindResult(char16_t unit) {
    if (!results_) {
      // Zeroed memory: every result not known yet, and pages that no result
      // is written to cost nothing.
      results_.reset(static_cast<Result*>(std::calloc(0x10000, sizeof(Result))));
      if (!results_) throw std::bad_alloc();
    }
    SpanMatch match;
    if (MayMatchAlone(unit)) match = table_.Index().FindAlone(AnsiCodePage::Gbk().UpperForm(unit));
    const std::string value =
        Utf8Of(match.characters > 0 ? converter_.MatchedValue(match) : std::u16string_view(&unit, 1));
    Result& result = results_[unit];
    if (value.size() <= Result::kShort) {
      std::memcpy(&result.bytes, value.data(), value.size());
    } else {
      result.bytes = static_cast<std::uint32_t>(long_results_.size());
      long_results_ += value;
    }
    result.length_and_one = static_cast<std::uint32_t>(value.size() + 1);
    return result;
  }

  // Takes the walk's step at `bytes[pos]`, a character at which spans must
  // be looked up: its span and the code unit after it are decoded and the
  // longest span found there gives its value, or the character stays.
  // Gives where it got to, a character that the walk reaches, or `pos` when
  // the span needs more bytes than there are.
  std::size_t WalkFrom(std::string_view bytes, std::size_t pos, std::size_t offset) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The span and the code unit after it: five code units, or six where
    // the fifth character is a surrogate pair; where each begins, and the end.
    char16_t span[kLongestSpan + 2];
    std::size_t starts[kLongestSpan + 3];
    std::size_t units = 0;
    std::size_t at = pos;
    while (units < kLongestSpan + 1) {
      std::size_t length;
      char32_t cp;
      if (!Read(data, at, bytes.size(), offset, length, cp)) return pos;
      starts[units] = at;
      if (cp < 0x10000) {
        span[units++] = static_cast<char16_t>(cp);
      } else {
        span[units++] = HighSurrogate(cp);
        starts[units] = at;
        span[units++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      at += length;
    }
    starts[units] = at;
    const SpanMatch match =
        FindSpanAt(std::u16string_view(span, units), 0, units, AnsiCodePage::Gbk(), table_.Index());
    std::size_t walked = match.characters;
    if (walked > 0) {
      PutWide(converter_.MatchedValue(match));
    } else {
      // It stays, a surrogate pair as a whole.
      walked = IsHighSurrogate(span[0]) && IsLowSurrogate(span[1]) ? 2 : 1;
      Put(bytes.substr(pos, starts[walked] - pos));
    }
    units_ += walked;
    return starts[walked];
  }

  void PutWide(std::u16string_view wide) {
    encoded_.clear();
    encoder_.Feed(wide, encoded_);
    Put(encoded_);
  }

  // The room left in the output's buffer.
  std::size_t Room() const { return static_cast<std::size_t>(out_.get() + kWriteBytes - write_); }

  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      if (Room() == 0) WriteOut();
      const std::size_t part = std::min(Room(), bytes.size());
      std::memcpy(write_, bytes.data(), part);
      write_ += part;
      bytes.remove_prefix(part);
    }
  }

  const THashedStringList& table_;
  const UnitSet& look_;
  const bool ascii_may_change_;
  std::unique_ptr<Result[], ConversionCache::FreeResults>& results_;  // for each code unit, once met
  std::string& long_results_;
  UnicodeConverter& converter_;
  Utf8Encoder encoder_;
  ByteSink& sink_;

  std::string kept_;          // bytes that wait for more
  std::size_t consumed_ = 0;  // bytes fed so far
  std::size_t units_ = 0;     // code units converted so far
  std::u16string stretch_;
  std::u16string wide_;
  std::string encoded_;
  // What is converted and not yet handed to the sink.
  std::unique_ptr<char[]> out_ = std::make_unique_for_overwrite<char[]>(kWriteBytes);
  char* write_ = out_.get();
};

}  // namespace utf8_stream

using utf8_stream::Utf8Converter;

// Reads the rest of `source` into `converter` as ConvertStream does, and
// finishes the text.
void StreamInto(ByteSource& source, Utf8Converter& converter, ByteSink& sink);

}  // namespace fanjian
