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
  // A look's span decoded, and where each of its code units begins. It lies
  // outside the input, so that the walk can keep the input in registers.
  struct Span {
    char16_t units[kLongestSpan + 2];
    const unsigned char* starts[kLongestSpan + 3];
    std::size_t count = 0;
  };

  // `offset` is the input's offset of `bytes`, `units` the code units of the
  // text before them; a look decodes into `span`.
  Utf8Input(std::string_view bytes, std::size_t offset, std::size_t units, bool at_end, std::size_t fillers,
            Span& span)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        at_(data_),
        end_(data_ + bytes.size()),
        offset_(offset),
        units_(units),
        at_end_(at_end),
        fillers_(fillers),
        span_(&span) {}

  std::size_t Position() const { return static_cast<std::size_t>(at_ - data_); }
  std::size_t Units() const { return units_; }

  template <class Writer>
  void TakeAscii(Writer& out, typename Writer::Cursor& at) {
    const std::size_t run = out.CopyAscii(at, at_, static_cast<std::size_t>(end_ - at_));
    at_ += run;
    units_ += run;
  }
  bool Read(WalkChar& c) {
    char32_t code_point;
    if (at_ == next_at_) {  // decoded already, as the one after the last
      code_point = next_code_point_;
      length_ = next_length_;
    } else if (!ReadAt(at_, length_, code_point)) {
      return false;
    }
    c.code_point = code_point;
    c.pair = code_point >= kFirstSupplementary;
    c.unit = c.pair ? HighSurrogateOf(code_point) : static_cast<char16_t>(code_point);
    return true;
  }
  // The next character is kept for its own turn.
  bool ReadNext(const WalkChar& c, char16_t& next) {
    if (c.pair) {
      next = LowSurrogateOf(c.code_point);
      return true;
    }
    if (!ReadAt(at_ + length_, next_length_, next_code_point_)) return false;
    next_at_ = at_ + length_;
    next = next_code_point_ >= kFirstSupplementary ? HighSurrogateOf(next_code_point_)
                                                   : static_cast<char16_t>(next_code_point_);
    return true;
  }
  bool AtEnd() const { return at_end_; }
  bool SpanHere(LookSpan& span) {
    // The span and the code unit after it: five code units, or six where
    // the fifth character is a surrogate pair; where each begins.
    std::size_t units = 0;
    const unsigned char* at = at_;
    while (units < kLongestSpan + 1) {
      std::size_t length;
      char32_t code_point;
      if (!ReadAt(at, length, code_point)) {
        if (!at_end_ || at != end_) return false;
        break;
      }
      span_->starts[units] = at;
      if (code_point < kFirstSupplementary) {
        span_->units[units++] = static_cast<char16_t>(code_point);
      } else {
        span_->units[units++] = HighSurrogateOf(code_point);
        span_->starts[units] = at;
        span_->units[units++] = LowSurrogateOf(code_point);
      }
      at += length;
    }
    span_->starts[units] = at;
    span_->count = units;
    const bool to_end = at == end_ && at_end_;
    span = {std::u16string_view(span_->units, units), 0, to_end ? units + fillers_ : units};
    return true;
  }
  void Step(const WalkChar& c) {
    at_ += length_;
    units_ += c.pair ? 2 : 1;
  }
  // A match at the end may take fillers too.
  void StepUnits(std::size_t n) {
    n = std::min(n, span_->count);
    at_ = span_->starts[n];
    units_ += n;
  }

 private:
  // Reads the character at `at`: false when there is none yet (the
  // end, or a sequence cut there).
  bool ReadAt(const unsigned char* at, std::size_t& length, char32_t& code_point) const {
    if (at >= end_) return false;
    const unsigned first = *at;
    if (first < 0x80) {  // the ASCII after a character, as a line's end
      length = 1;
      code_point = first;
      return true;
    }
    if (first - 0xE1 <= 0xEF - 0xE1 && first != 0xED && end_ - at >= 3 && ((at[1] ^ 0x80) | (at[2] ^ 0x80)) <= 0x3F) {
      // Three bytes whose lead allows any continuation bytes: most of CJK.
      length = 3;
      code_point = (first & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F);
      return true;
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(at, static_cast<std::size_t>(end_ - at));
    if (sequence.kind == Utf8Sequence::kCut) return false;
    if (sequence.kind == Utf8Sequence::kInvalid) {
      throw InvalidUtf8Error(offset_ + static_cast<std::size_t>(at - data_) + static_cast<std::size_t>(sequence.length));
    }
    length = static_cast<std::size_t>(sequence.length);
    code_point = sequence.code_point;
    return true;
  }

  // Pointers rather than a position, so that the walk keeps two registers
  // where it would keep three.
  const unsigned char* data_;
  const unsigned char* at_;
  const unsigned char* end_;
  std::size_t offset_;
  std::size_t units_;
  bool at_end_;
  std::size_t fillers_;
  std::size_t length_ = 0;  // of the character read at at_
  // The character after it, where ReadNext decoded it.
  const unsigned char* next_at_ = nullptr;
  char32_t next_code_point_ = 0;
  std::size_t next_length_ = 0;
  Span* span_;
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
  using Cursor = FixedCursor<char>;
  Cursor Open() {
    if (Room() < kShort) WriteOut();
    return {write_, out_.get() + kWriteBytes - kShort, results_.Entries()};
  }
  void Close(const Cursor& at) { write_ = at.write; }

  std::size_t CopyAscii(Cursor& at, const unsigned char* from, std::size_t size) {
    if (at.Room() < kShort) {
      Close(at);
      at = Open();
    }
    const std::size_t run = LeadingAscii(from, std::min(size, at.Room()));
    std::memcpy(at.write, from, run);
    at.write += run;
    return run;
  }
  void Fixed(Cursor& at, char16_t unit) {
    if (at.TryFixed(unit)) [[likely]] return;
    Close(at);
    FixedTheLongWay(unit);
    at = Open();
  }
  void Pair(Cursor& at, char32_t code_point) {
    if (at.Room() < 4) {
      Close(at);
      at = Open();
    }
    at.write[0] = static_cast<char>(0xF0 | code_point >> 18);
    at.write[1] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    at.write[2] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    at.write[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    at.write += 4;
  }
  void Matched(Cursor& at, const SpanMatch& match) {
    Close(at);
    PutWide(values_.Of(match));
    at = Open();
  }
  void Missed(Cursor& at, const WalkChar& c) {
    if (c.pair) return Pair(at, c.code_point);
    const char16_t unit = c.unit;  // a copy: the walk's character stays in registers
    Close(at);
    PutWide(std::u16string_view(&unit, 1));
    at = Open();
  }

 private:
  static constexpr std::size_t kShort = FixedResults<char>::kShort;

  // Converts from the start of `bytes`, the input's bytes from `offset` on,
  // and gives how far it got: to their end, or to where the rest must wait
  // for more bytes. Throws InvalidUtf8Error at an invalid sequence.
  std::size_t Convert(std::string_view bytes, std::size_t offset, bool at_end, std::size_t fillers) {
    Utf8Input input(bytes, offset, units_, at_end, fillers, span_);
    input = Walk(input, *this, lookups_);
    units_ = input.Units();
    return input.Position();
  }

  // A result not known yet, a long one, or one that needs more room.
  [[gnu::noinline]] void FixedTheLongWay(char16_t unit) {
    std::string learnt;
    Put(results_.Of(unit, [&] {
      const SpanMatch match = lookups_.FixedMatch(unit);
      learnt = Utf8Of(match.characters > 0 ? values_.Of(match) : std::u16string_view(&unit, 1));
      return std::string_view(learnt);
    }));
  }

  [[gnu::noinline]] void PutWide(std::u16string_view wide) {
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
  Utf8Input::Span span_;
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
