// The converter's inputs and output in other encodings than UTF-8: a source
// that decodes an input to the UTF-8 that the stream converter reads, and a
// sink that encodes the UTF-8 it writes. Both work piece by piece, in
// bounded memory, and pass on what they have at once, so that a slow pipe
// is still converted line by line.
//
// Byte order marks: one at the start of an input names its encoding where
// none is given (UTF-8, UTF-16 LE or BE), is honoured where it matches the
// encoding given, and is never read as text. The output gets at most one, at
// its start, when its first input had one and it is in a Unicode encoding;
// UTF-16 without a byte order given always begins with one (little-endian).
#pragma once

#include "platform/byte_stream.h"
#include "text/output_place.h"
#include "text/text_encoding.h"
#include "text/utf8.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fanjian {

class DoubleByteDecoder;
class DoubleByteTables;
class FormEncoder;

// An input that is not valid in its encoding, or an output character that
// the output's encoding cannot hold. The message says which and where:
// "not BIG5 at byte 5", "cannot write 头 (U+5934) in BIG5: line 1, column 3
// of the output".
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DecodingSource : public ByteSource {
 public:
  // `encoding` is the input's as the user named it; without one, its byte
  // order mark tells, and UTF-8 without one. `tables` are the legacy encodings'
  // tables that a run's inputs share; without them the source has its own.
  DecodingSource(ByteSource& input, std::optional<TextEncoding> encoding, DoubleByteTables* tables = nullptr);
  DecodingSource(const DecodingSource&) = delete;
  DecodingSource& operator=(const DecodingSource&) = delete;
  ~DecodingSource() override;

  // Reads the input's first bytes (waiting for at most what a byte order
  // mark needs) and settles its encoding. Read calls it when it has not been.
  void Start();
  // True when the input began with a byte order mark.
  bool HadBom() const { return bom_ > 0; }
  const TextEncoding& Encoding() const { return encoding_; }

  // Throws EncodingError where the input is not valid in its encoding
  // (UTF-8 passes as it is: the stream converter checks it).
  std::size_t Read(std::span<char> buffer) override;
  bool Ready() override;

  // The message for UTF-8 that the stream converter found invalid at its
  // byte `offset`: "not UTF-8 at byte 5 (GB18030 or Big5? ...)", the
  // offset counted from the input's start, and the hint (encoding_hint.h)
  // from the input's first 64 KiB, read on as far as they are there
  // without waiting.
  std::string NotUtf8Message(std::size_t offset);

  // The converter of pieces on several threads (piece_stream.h) reads the
  // input's bytes as they are, after its byte order mark, and decodes
  // pieces of them on threads of their own; what it has not decoded it
  // gives back with Resume, and Read then decodes it, and the rest of the
  // input, as if it had read nothing before.
  std::size_t ReadRaw(std::span<char> buffer);
  bool RawReady();
  // `bytes` are the input's from `offset` on (counted after the mark),
  // where a character begins, and no more has been read than them.
  void Resume(std::string bytes, std::size_t offset);

 private:
  bool Decode(std::string_view bytes);
  bool Finish();
  void KeepStart(std::string_view bytes);
  [[noreturn]] void ThrowInvalid(std::size_t offset) const;

  ByteSource& input_;
  std::optional<TextEncoding> named_;
  TextEncoding encoding_;
  bool started_ = false;
  bool ended_ = false;     // the input has given its last byte
  bool finished_ = false;  // and its decoder its last character
  std::size_t bom_ = 0;
  std::size_t resumed_at_ = 0;  // where the decoders' offsets count from, after the mark
  std::string start_;          // the input's first bytes, for the hint
  bool start_is_all_ = true;   // no byte read was left out of it
  std::string head_;           // bytes read while starting, not yet given
  // A piece of the input, given up to `raw_given_`: kReadBytes, left
  // unfilled, since a run of small files would pay for zeroing it each.
  std::unique_ptr<char[]> raw_;
  std::span<char> Raw() { return {raw_.get(), kReadBytes}; }
  std::size_t raw_size_ = 0;
  std::size_t raw_given_ = 0;
  std::string out_;            // a piece as UTF-8, given from `given_` on
  std::size_t given_ = 0;
  std::unique_ptr<Utf16Decoder> utf16_;
  DoubleByteTables* tables_;
  std::unique_ptr<DoubleByteTables> own_tables_;
  std::unique_ptr<DoubleByteDecoder> double_byte_;  // the legacy encodings
};

class EncodingSink : public ByteSink {
 public:
  EncodingSink(ByteSink& output, const TextEncoding& encoding);
  EncodingSink(const EncodingSink&) = delete;
  EncodingSink& operator=(const EncodingSink&) = delete;
  ~EncodingSink() override;

  // The next input's output begins; `had_bom` tells whether the input began
  // with a byte order mark. Positions in errors count from here.
  void BeginInput(bool had_bom);
  // Takes UTF-8. Throws EncodingError at a character that the encoding
  // cannot hold.
  void Write(std::string_view bytes) override;
  void Flush() override;

  // The output's encoding, and its byte order where it is UTF-16.
  const TextEncoding& Encoding() const { return encoding_; }
  bool LittleEndian() const { return little_endian_; }
  // Writes a piece of the output that another encoder (piece_codec.h) has
  // encoded, with the place it counted, after whole characters.
  void WriteEncoded(std::string_view encoded, const OutputPlace& place);

 private:
  void Encode(std::string_view utf8);

  ByteSink& output_;
  TextEncoding encoding_;
  bool little_endian_ = true;
  bool started_ = false;
  std::string cut_;    // the start of a character that ended the last write
  std::string whole_;  // that character and what follows it
  std::string bytes_;  // the byte order mark
  // Where a write is encoded, never zeroed: four bytes for each byte.
  std::unique_ptr<char[]> encoded_;
  std::size_t encoded_room_ = 0;
  std::unique_ptr<FormEncoder> legacy_;
  OutputPlace place_;  // in the output of the current input
};

}  // namespace fanjian
