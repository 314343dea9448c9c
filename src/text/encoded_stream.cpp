/*
 * Settles an input's encoding from its first bytes, decodes it to UTF-8 piece by piece, and on the
 * way out encodes UTF-8 to UTF-16 or a legacy encoding. On the input side, Start leaves the bytes
 * it looked at in head_, and Read gives those before what is left in raw_ and before new input;
 * decoded text goes straight to the caller's buffer or waits in out_. ReadRaw and Resume share
 * head_ with Read, so bytes can be taken undecoded and handed back. On the output side, Write
 * holds back a cut character in cut_ and Encode turns whole characters into one output write.
 */
#include "text/encoded_stream.h"

#include "text/double_byte_decoder.h"
#include "text/encoding_hint.h"
#include "text/form_encoder.h"
#include "text/span_text.h"
#include "text/table_encoding.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fanjian {
namespace {

using Kind = TextEncoding::Kind;

// How much of an input's start the hint looks at: a read's worth.
constexpr std::size_t kStartBytes = kReadBytes;

// The least room in a buffer that its reader's characters are decoded into
// straight.
constexpr std::size_t kDirectRoom = 64;

// Any name but the first two gives UTF-16BE, so callers pass just these three. Each lookup is made
// once and then shared.
const TextEncoding& Named(const char* name) {
  static const TextEncoding utf8 = *EncodingNamed("UTF-8");
  static const TextEncoding le = *EncodingNamed("UTF-16LE");
  static const TextEncoding be = *EncodingNamed("UTF-16BE");
  return std::strcmp(name, "UTF-8") == 0 ? utf8 : std::strcmp(name, "UTF-16LE") == 0 ? le : be;
}

// How many bytes a UTF-8 sequence has, from its first byte.
std::size_t SequenceLength(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Where a sequence cut at the end of valid UTF-8 begins, or its size.
std::size_t WholePart(std::string_view utf8) {
  // A sequence has at most four bytes, so a cut one shows its lead byte among the last three. For
  // 'A' E5 A4, the second byte from the end is the lead E5, whose sequence needs 3 bytes but has
  // 2, and the result is 1.
  for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if (byte < 0x80) break;
    if (byte >= 0xC0) return SequenceLength(byte) > back ? utf8.size() - back : utf8.size();
  }
  return utf8.size();
}

}  // namespace

// named_ keeps whether an encoding was given at all, which encoding_ cannot tell once it has
// fallen back to UTF-8; Start treats the two cases differently.
DecodingSource::DecodingSource(ByteSource& input, std::optional<TextEncoding> encoding, DoubleByteTables* tables)
    : input_(input), named_(encoding), encoding_(encoding.value_or(Named("UTF-8"))), tables_(tables) {}

DecodingSource::~DecodingSource() = default;

void DecodingSource::Start() {
  if (started_) return;
  started_ = true;
  raw_ = std::make_unique_for_overwrite<char[]>(kReadBytes);
  // Enough of the start to see a byte order mark, without waiting for more
  // where what has come cannot be one.
  while (head_.empty() || MayBecomeByteOrderMark(head_)) {
    const std::size_t got = input_.Read(Raw());
    if (got == 0) {
      ended_ = true;
      break;
    }
    head_.append(raw_.get(), got);
  }
  // Kept before the mark is erased, so the hint sees the input from its very first byte.
  KeepStart(head_);

  const std::optional<TableBom> bom = TableBomOf(head_);
  // A mark of another encoding than the one named counts as length 0: its bytes stay in head_ and
  // are decoded like any others.
  auto bom_of = [&](TableEncoding which) { return bom && bom->encoding == which ? bom->length : 0; };
  const Kind named = named_ ? named_->kind : Kind::kUtf16;  // unnamed: as UTF-16, any byte order mark
  switch (named) {
    case Kind::kUtf8:
      bom_ = bom_of(TableEncoding::kUtf8);
      break;
    case Kind::kUtf16Le:
      bom_ = bom_of(TableEncoding::kUtf16Le);
      break;
    case Kind::kUtf16Be:
      bom_ = bom_of(TableEncoding::kUtf16Be);
      break;
    case Kind::kUtf16:
      if (bom) {
        bom_ = bom->length;
        encoding_ = Named(bom->encoding == TableEncoding::kUtf8 ? "UTF-8" : bom->encoding == TableEncoding::kUtf16Le ? "UTF-16LE" : "UTF-16BE");
      } else if (named_) {
        // Named UTF-16 without a mark is read as big-endian. An unnamed input without one keeps
        // the constructor's UTF-8.
        encoding_ = Named("UTF-16BE");
      }
      break;
    case Kind::kLegacy:
      break;
  }
  // The decoders never see the mark, so their offsets start after it and bom_ is added back in
  // messages.
  head_.erase(0, bom_);
  if (encoding_.kind == Kind::kUtf16Le || encoding_.kind == Kind::kUtf16Be) {
    utf16_ = std::make_unique<Utf16Decoder>(encoding_.kind == Kind::kUtf16Le);
  } else if (encoding_.kind == Kind::kLegacy) {
    if (!tables_) {
      own_tables_ = std::make_unique<DoubleByteTables>();
      tables_ = own_tables_.get();
    }
    double_byte_ = std::make_unique<DoubleByteDecoder>(tables_->For(encoding_.legacy));
  }
}

std::size_t DecodingSource::Read(std::span<char> buffer) {
  Start();
  if (encoding_.kind == Kind::kUtf8) return ReadRaw(buffer);  // as it is: the stream converter checks it
  // Straight into the buffer, where it has room: each piece of the input
  // no longer than the most its room holds of its characters.
  if ((double_byte_ || utf16_) && given_ == out_.size() && head_.empty() && buffer.size() >= kDirectRoom) {
    // Reached only when out_ and head_ are used up, since their bytes come earlier in the input
    // than those in raw_.
    for (;;) {
      if (raw_given_ == raw_size_) {
        if (ended_) break;  // below, which finishes
        raw_size_ = input_.Read(Raw());
        raw_given_ = 0;
        if (raw_size_ == 0) {
          ended_ = true;
          break;
        }
      }
      // UTF-16: at most three bytes for two; the others three for one.
      const std::size_t room = buffer.size() - 16;
      // With a buffer of 64, room is 48: 32 bytes of UTF-16 are 16 units of at most three bytes
      // each, and for the others 16 bytes give at most 48. The 16 bytes set aside leave space for
      // a character begun in an earlier piece.
      const std::size_t count = std::min(raw_size_ - raw_given_, utf16_ ? room / 3 * 2 : room / 3);
      const std::string_view bytes(raw_.get() + raw_given_, count);
      raw_given_ += count;
      SpanText text(buffer);
      if (utf16_ ? !utf16_->Feed(bytes, text) : !double_byte_->Feed(bytes, text)) {
        ThrowInvalid(utf16_ ? utf16_->ErrorOffset() : double_byte_->ErrorOffset());
      }
      // A piece may hold no more than the start of a character. Returning 0 then would look like
      // the end of the input, so the loop goes on to the next piece.
      if (text.size() > 0) return text.size();
    }
  }
  while (given_ == out_.size()) {
    out_.clear();
    given_ = 0;
    if (!head_.empty()) {
      Decode(head_);
      head_ = std::string();
    } else if (raw_given_ < raw_size_) {
      // Left over when an earlier call decoded directly and this one's buffer is too small for
      // that.
      const std::string_view rest(raw_.get() + raw_given_, raw_size_ - raw_given_);
      raw_given_ = raw_size_;
      Decode(rest);
    } else if (finished_) {
      return 0;
    } else {
      const std::size_t got = ended_ ? 0 : input_.Read(Raw());
      if (got == 0) {
        ended_ = true;
        finished_ = true;
        // Finish may still append to out_, so the loop tests again: new text is given first, and
        // only an empty out_ leads to the return of 0.
        Finish();
      } else {
        Decode(std::string_view(raw_.get(), got));
      }
    }
  }
  const std::size_t count = std::min(buffer.size(), out_.size() - given_);
  std::memcpy(buffer.data(), out_.data() + given_, count);
  given_ += count;
  return count;
}

// Before Start nothing is buffered, so only the input can tell. Afterwards buffered bytes count
// too, as does the end, where Read need not wait.
bool DecodingSource::Ready() {
  if (!started_) return input_.Ready();
  return given_ < out_.size() || !head_.empty() || raw_given_ < raw_size_ || ended_ || input_.Ready();
}

// Appends to out_, which Read has emptied beforehand. Failure is reported by the exception, and
// the result is always true.
bool DecodingSource::Decode(std::string_view bytes) {
  if (utf16_) {
    if (!utf16_->Feed(bytes, out_)) ThrowInvalid(utf16_->ErrorOffset());
    return true;
  }
  if (!double_byte_->Feed(bytes, out_)) ThrowInvalid(double_byte_->ErrorOffset());
  return true;
}

bool DecodingSource::Finish() {
  const bool whole = utf16_ ? utf16_->Finish() : double_byte_->Finish(out_);
  if (!whole) {
    const std::size_t offset = utf16_ ? utf16_->ErrorOffset() : double_byte_->ErrorOffset();
    throw EncodingError(platform::Format("not {1} at byte {2} (the input ends inside a character)",
                                         {encoding_.name, std::to_string(bom_ + resumed_at_ + offset)}));
  }
  // Without a decoder, later calls of Read skip the direct path and reach the finished_ test.
  double_byte_ = nullptr;
  utf16_ = nullptr;
  return true;
}

void DecodingSource::ThrowInvalid(std::size_t offset) const {
  // The decoder counts from the first byte it was fed. With a mark of 2 bytes, a resume at 100 and
  // a decoder offset of 4, the message says byte 106.
  throw EncodingError(
      platform::Format("not {1} at byte {2}", {encoding_.name, std::to_string(bom_ + resumed_at_ + offset)}));
}

std::size_t DecodingSource::ReadRaw(std::span<char> buffer) {
  Start();
  // What Start read comes first, over several calls if the buffer is small; only then is the input
  // itself read.
  if (!head_.empty()) {
    const std::size_t count = std::min(buffer.size(), head_.size());
    std::memcpy(buffer.data(), head_.data(), count);
    head_.erase(0, count);
    return count;
  }
  if (ended_) return 0;
  const std::size_t got = input_.Read(buffer);
  ended_ = got == 0;
  // Bytes from head_ were kept by Start already. Once a byte has been left out, start_ is full and
  // nothing more is added.
  if (start_is_all_) KeepStart(std::string_view(buffer.data(), got));
  return got;
}

bool DecodingSource::RawReady() { return !head_.empty() || ended_ || input_.Ready(); }

void DecodingSource::Resume(std::string bytes, std::size_t offset) {
  // Must come before head_ is replaced: a later Start would append input to the given bytes and
  // look for a mark in them.
  Start();
  head_ = std::move(bytes);
  resumed_at_ = offset;
}

void DecodingSource::KeepStart(std::string_view bytes) {
  // Cannot wrap below zero, because the append never takes start_ beyond kStartBytes.
  const std::size_t room = kStartBytes - start_.size();
  start_.append(bytes.substr(0, room));
  start_is_all_ = start_is_all_ && bytes.size() <= room;
}

// Bytes read here go into start_ alone and are not given by a later Read, so this is for an input
// whose conversion has failed.
std::string DecodingSource::NotUtf8Message(std::size_t offset) {
  // The rest of the start, as far as it is there without waiting, so that
  // the hint sees all of a short input and knows that it has ended there.
  try {
    while (start_is_all_ && !ended_ && input_.Ready()) {
      const std::size_t got = input_.Read(Raw());
      ended_ = got == 0;
      KeepStart(std::string_view(raw_.get(), got));
    }
  } catch (const std::exception&) {
    // What could be read is what the hint looks at.
  }
  // Only when the end was seen and nothing left out must the bytes decode to their end; otherwise
  // the hint allows a last character that is cut.
  const std::string hint = NotUtf8Hint(start_, ended_ && start_is_all_);
  return platform::Format("not UTF-8 at byte {1}", {std::to_string(bom_ + offset)}) + (hint.empty() ? "" : " " + hint);
}

EncodingSink::EncodingSink(ByteSink& output, const TextEncoding& encoding) : output_(output), encoding_(encoding) {
  little_endian_ = encoding_.kind != Kind::kUtf16Be;
  // legacy_ stays null for the Unicode encodings, which is how Encode knows to write UTF-16.
  if (encoding_.kind == Kind::kLegacy) legacy_ = std::make_unique<FormEncoder>(encoding_.legacy);
}

EncodingSink::~EncodingSink() = default;

void EncodingSink::BeginInput(bool had_bom) {
  // Reset for each input, ahead of the early return, while the byte order mark is decided by the
  // first input alone.
  place_ = OutputPlace();
  if (started_) return;
  started_ = true;
  if (encoding_.kind == Kind::kUtf16 || (had_bom && encoding_.IsUnicode())) {
    bytes_.clear();
    if (encoding_.kind == Kind::kUtf8) bytes_ = kUtf8Bom;
    else AppendUtf16(std::u16string_view(&kByteOrderMark, 1), little_endian_, bytes_);
    output_.Write(bytes_);
  }
}

void EncodingSink::Write(std::string_view bytes) {
  if (encoding_.kind == Kind::kUtf8) {
    output_.Write(bytes);
    return;
  }
  // The stream converter's: valid, but a character may be cut between two
  // writes, and waits for the rest.
  if (!cut_.empty()) {
    // With only E5 held back, 2 bytes are missing. A write of one byte leaves the character still
    // cut and returns; the next one completes it.
    const std::size_t missing = SequenceLength(static_cast<unsigned char>(cut_[0])) - cut_.size();
    const std::size_t taken = std::min(missing, bytes.size());
    cut_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (taken < missing) return;
    whole_ = std::move(cut_);
    // A string that has been moved from has no guaranteed content, so it is emptied explicitly
    // before it is used again.
    cut_.clear();
    const std::size_t whole = WholePart(bytes);
    whole_.append(bytes.substr(0, whole));
    cut_.assign(bytes.substr(whole));
    Encode(whole_);
    return;
  }
  const std::size_t whole = WholePart(bytes);
  // cut_ takes a copy, since the caller's bytes need not outlast this call. The whole part is
  // encoded from where it lies.
  cut_.assign(bytes.substr(whole));
  Encode(bytes.substr(0, whole));
}

void EncodingSink::Encode(std::string_view utf8) {
  const std::size_t room = 4 * utf8.size() + 16;
  if (encoded_room_ < room) {
    // The buffer only grows, and its old content is not carried over, as each call encodes from
    // its beginning.
    encoded_ = std::make_unique_for_overwrite<char[]>(room);
    encoded_room_ = room;
  }
  SpanText encoded(std::span<char>(encoded_.get(), encoded_room_));
  if (!legacy_) {
    // place_ is not counted here, because only the legacy branch reports a position.
    AppendUtf8AsUtf16(utf8, little_endian_, encoded);
    output_.Write(std::string_view(encoded.data(), encoded.size()));
    return;
  }
  const std::size_t stop = legacy_->Feed(utf8, encoded);
  if (stop == FormEncoder::kAllEncoded) {
    place_.Count(utf8);
    output_.Write(std::string_view(encoded.data(), encoded.size()));
    return;
  }
  // stop is the offset of the character that cannot be encoded, so counting the text before it
  // makes place_ that character's own position. For "ab头" with 头 missing from the encoding, stop
  // is 2. What was encoded before it in this call is not written.
  place_.Count(utf8.substr(0, stop));
  int length;
  const char32_t code = ReadValidUtf8(reinterpret_cast<const unsigned char*>(utf8.data() + stop), length);
  const std::string shown(utf8.substr(stop, static_cast<std::size_t>(length)));
  char code_text[16];
  std::snprintf(code_text, sizeof code_text, "U+%04X", static_cast<unsigned>(code));
  throw EncodingError(platform::Format("cannot write {1} ({2}) in {3}: line {4}, column {5} of the output",
                                       {shown, code_text, encoding_.name, std::to_string(place_.line),
                                        std::to_string(place_.column)}));
}

// Goes past cut_, so a character held back there would come out after these bytes; call it only
// when the last Write ended on a whole character. Adding the place keeps positions right for later
// calls of Write.
void EncodingSink::WriteEncoded(std::string_view encoded, const OutputPlace& place) {
  output_.Write(encoded);
  place_.Append(place);
}

// A character held in cut_ stays there, since it cannot be encoded without its remaining bytes.
void EncodingSink::Flush() { output_.Flush(); }

}  // namespace fanjian
