// The stream converter's converter of one UTF-8 text, which reads the text
// in pieces and writes the result to a sink as it goes. ConvertStream and
// the converter of pieces on several threads (piece_stream.h) drive it.
//
// It is the one walk (walk.h) over UTF-8 decoded on the way (Utf8Input)
// with a writer of UTF-8 (the converter itself). Most characters have a
// fixed result, the same every time, kept as UTF-8 for each code unit from
// its first time (fixed_results.h): most of the text goes from the input's
// bytes to the output's in one step, with no UTF-16 on the way. Only a
// look decodes its span and the code unit after it.
#pragma once

#include "text/ascii_runs.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "engine/convert_stream.h"
#include "engine/walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace fanjian {
namespace utf8_stream {

// Output is handed to the sink in slices of at most this many bytes.
inline constexpr std::size_t kWriteBytes = 1 << 16;
// Enough bytes for any span and the code unit after it: five characters.
inline constexpr std::size_t kLent = (kLongestSpan + 1) * 4;

// UTF-8 bytes as the walk's input: a character outside the BMP comes as its
// surrogate pair, whole. With `at_end`, the text ends after the bytes (which
// then hold whole valid sequences) and `fillers` fillers follow; otherwise
// the walk stops where a step needs bytes that have not come.
class Utf8Input {
 public:

  // `offset` is the input's offset of `bytes`, `units` the code units of the
  // text before them.
  Utf8Input(std::string_view bytes, std::size_t offset, std::size_t units, bool at_end, std::size_t fillers)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        offset_(offset),
        units_(units),
        at_end_(at_end),
        fillers_(fillers) {}

  std::size_t Position() const { return pos_; }
  std::size_t Units() const { return units_; }

  template <class Writer>
  void TakeAscii(Writer& out) {
    if (pos_ < size_ && data_[pos_] < 0x80) {
      const std::size_t run = out.CopyAscii(data_ + pos_, size_ - pos_);
      pos_ += run;
      units_ += run;
    }
  }
  bool Read(WalkChar& c) {
    if (ahead_at_ == pos_ + 1) {  // read already, as the one after the last
      c = ahead_;
      length_ = ahead_length_;
      return true;
    }
    char32_t code_point;
    if (!ReadAt(pos_, length_, code_point)) return false;
    Fill(c, code_point);
    return true;
  }
  bool ReadNext(const WalkChar& c, char16_t& next) {
    next_is_ahead_ = !c.pair;
    if (c.pair) {
      next = LowSurrogateOf(c.code_point);
      return true;
    }
    char32_t code_point;
    if (!ReadAt(pos_ + length_, ahead_length_, code_point)) return false;
    Fill(ahead_, code_point);
    ahead_at_ = pos_ + length_ + 1;
    next = ahead_.unit;
    return true;
  }
  void KeepNextForm(PackedForm form) {
    if (next_is_ahead_) ahead_.form = form;
  }
  bool AtEnd() const { return at_end_; }
  bool SpanHere(LookSpan& span) {
    // The span and the code unit after it: five code units, or six where
    // the fifth character is a surrogate pair; where each begins.
    std::size_t units = 0;
    std::size_t at = pos_;
    while (units < kLongestSpan + 1) {
      std::size_t length;
      char32_t code_point;
      if (!ReadAt(at, length, code_point)) {
        if (!at_end_ || at != size_) return false;
        break;
      }
      starts_[units] = at;
      if (code_point < kFirstSupplementary) {
        span_[units++] = static_cast<char16_t>(code_point);
      } else {
        span_[units++] = HighSurrogateOf(code_point);
        starts_[units] = at;
        span_[units++] = LowSurrogateOf(code_point);
      }
      at += length;
    }
    starts_[units] = at;
    span_units_ = units;
    const bool to_end = at == size_ && at_end_;
    span = {std::u16string_view(span_, units), 0, to_end ? units + fillers_ : units};
    return true;
  }
  void Step(const WalkChar& c) {
    pos_ += length_;
    units_ += c.pair ? 2 : 1;
  }
  // A match at the end may take fillers too.
  void StepUnits(std::size_t n) {
    n = std::min(n, span_units_);
    pos_ = starts_[n];
    units_ += n;
  }

 private:
  static void Fill(WalkChar& c, char32_t code_point) {
    c.form = 0;
    c.code_point = code_point;
    c.pair = code_point >= kFirstSupplementary;
    c.unit = c.pair ? HighSurrogateOf(code_point) : static_cast<char16_t>(code_point);
  }
  // Reads the character at `data_[pos]`: false when there is none yet (the
  // end, or a sequence cut there).
  bool ReadAt(std::size_t pos, std::size_t& length, char32_t& code_point) const {
    if (pos >= size_) return false;
    const unsigned first = data_[pos];
    if (first < 0x80) {  // the ASCII after a character, as a line's end
      length = 1;
      code_point = first;
      return true;
    }
    if (first - 0xE1 <= 0xEF - 0xE1 && first != 0xED && size_ - pos >= 3 &&
        ((data_[pos + 1] ^ 0x80) | (data_[pos + 2] ^ 0x80)) <= 0x3F) {
      // Three bytes whose lead allows any continuation bytes: most of CJK.
      length = 3;
      code_point = (first & 0x0F) << 12 | (data_[pos + 1] & 0x3F) << 6 | (data_[pos + 2] & 0x3F);
      return true;
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(data_ + pos, size_ - pos);
    if (sequence.kind == Utf8Sequence::kCut) return false;
    if (sequence.kind == Utf8Sequence::kInvalid) {
      throw InvalidUtf8Error(offset_ + pos + static_cast<std::size_t>(sequence.length));
    }
    length = static_cast<std::size_t>(sequence.length);
    code_point = sequence.code_point;
    return true;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t offset_;
  std::size_t units_;
  bool at_end_;
  std::size_t fillers_;
  std::size_t pos_ = 0;
  std::size_t length_ = 0;  // of the character read at pos_
  // The character after it, where it has been read: at ahead_at_ - 1.
  WalkChar ahead_;
  std::size_t ahead_length_ = 0;
  std::size_t ahead_at_ = 0;
  bool next_is_ahead_ = false;
  char16_t span_[kLongestSpan + 2];
  std::size_t starts_[kLongestSpan + 3];
  std::size_t span_units_ = 0;
};

// The converter of one UTF-8 text, and the walk's writer of UTF-8.
class Utf8Converter {
 public:
  Utf8Converter(ConversionCache::Learned& learned, const THashedStringList& table, ByteSink& sink)
      : lookups_(table.Lookups()), results_(learned.results), values_(learned.values), sink_(sink) {}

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
      const std::size_t done = Convert(kept_, consumed_ - kept, false, 0);
      if (done < kept) {  // too few new bytes: keep them all
        kept_.erase(0, done);
        consumed_ += bytes.size();
        return;
      }
      pos = done - kept;
      kept_.clear();
    }
    const std::size_t done = pos + Convert(bytes.substr(pos), consumed_ + pos, false, 0);
    kept_.assign(bytes.substr(done));
    consumed_ += bytes.size();
  }

  // The text so far ends in a line break, which no span reaches across:
  // converts what was kept back as the end of a text. More may follow.
  void EndStretch() {
    if (kept_.empty()) return;
    // Whole valid sequences, counted, before anything of them is written.
    std::size_t units = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(kept_.data());
    for (std::size_t pos = 0; pos < kept_.size();) {
      const Utf8Sequence sequence = ReadUtf8Sequence(data + pos, kept_.size() - pos);
      if (sequence.kind != Utf8Sequence::kWhole) {
        throw InvalidUtf8Error(consumed_ - kept_.size() + pos +
                               (sequence.kind == Utf8Sequence::kInvalid ? sequence.length : 0));
      }
      units += sequence.code_point >= kFirstSupplementary ? 2 : 1;
      pos += static_cast<std::size_t>(sequence.length);
    }
    Convert(kept_, consumed_ - kept_.size(), true, FillerCount(units_ + units));
    kept_.clear();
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

  // The walk's writer.
  std::size_t CopyAscii(const unsigned char* from, std::size_t size) {
    if (Room() < kShort) WriteOut();
    const std::size_t run = LeadingAscii(from, std::min(size, Room()));
    std::memcpy(write_, from, run);
    write_ += run;
    return run;
  }
  void Fixed(char16_t unit) {
    if (Room() < kShort) WriteOut();
    const auto* entry = results_.Find(unit);
    if (entry == nullptr) entry = &Learn(unit);
    if (FixedResults<char>::Length(*entry) <= kShort) {
      write_ += FixedResults<char>::WriteShort(*entry, write_);
    } else {
      Put(results_.Long(*entry));
    }
  }
  void Pair(char32_t code_point) {
    if (Room() < kShort) WriteOut();
    write_[0] = static_cast<char>(0xF0 | code_point >> 18);
    write_[1] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    write_[2] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    write_[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    write_ += 4;
  }
  void Matched(const SpanMatch& match) { PutWide(values_.Of(match)); }
  void Missed(const WalkChar& c) {
    if (c.pair) return Pair(c.code_point);
    PutWide(std::u16string_view(&c.unit, 1));
  }

 private:
  static constexpr std::size_t kShort = FixedResults<char>::kShort;

  // Converts from the start of `bytes`, the input's bytes from `offset` on,
  // and gives how far it got: to their end, or to where the rest must wait
  // for more bytes. Throws InvalidUtf8Error at an invalid sequence.
  std::size_t Convert(std::string_view bytes, std::size_t offset, bool at_end, std::size_t fillers) {
    Utf8Input input(bytes, offset, units_, at_end, fillers);
    Walk(input, *this, lookups_);
    units_ = input.Units();
    return input.Position();
  }

  const FixedResults<char>::Entry& Learn(char16_t unit) {
    const SpanMatch match = lookups_.FindAlone(unit);
    const std::string value = Utf8Of(match.characters > 0 ? values_.Of(match) : std::u16string_view(&unit, 1));
    return results_.Learn(unit, value);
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

  const SpanLookups& lookups_;
  FixedResults<char>& results_;  // for each code unit, once met
  DecodedValues& values_;
  Utf8Encoder encoder_;
  ByteSink& sink_;

  std::string kept_;          // bytes that wait for more
  std::size_t consumed_ = 0;  // bytes fed so far
  std::size_t units_ = 0;     // code units converted so far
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
