/*
 * Turns text of a legacy encoding into UTF-8 by table look-ups, with the platform's codec as the
 * judge where the table has no answer. DoubleByteTable asks the codec about single bytes at once
 * and about pairs and four-byte sequences a row at a time on demand, and keeps the answers.
 * DoubleByteDecoder::Feed walks a piece through that table and holds a character cut by the
 * piece's end in cut_. At the first sequence the table cannot settle it opens a codec of its own,
 * which reads all the input from there on. Finish has to come last, as it settles what is still
 * cut.
 */
#include "text/double_byte_decoder.h"

#include "text/ascii_runs.h"
#include "text/span_text.h"
#include "text/unicode.h"
#include "platform/gbk_bytes.h"

#include <cstring>
#include <span>

namespace fanjian {
namespace {

// The second bytes of each encoding's pairs, as ranges of bytes that the
// codec is asked about together; a pair with another is left to the codec.
using platform::ByteRange;
constexpr ByteRange kBig5Seconds[] = {{0x40, 0x7E}, {0xA1, 0xFE}};

// GB 18030's four-byte sequences: a lead byte, a digit, a lead byte, a
// digit.
constexpr int kFirstLead = 0x81, kLastLead = 0xFE, kLeads = kLastLead - kFirstLead + 1;
constexpr int kDigits = 10;
// 126 leads times 10 digits make 1260. The number serves twice: for the first two bytes, which
// choose a row, and for the last two, which choose a place in it.
constexpr std::size_t kFoursPerRow = kLeads * kDigits;

bool IsLead(unsigned char byte) { return byte >= kFirstLead && byte <= kLastLead; }
bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

// Stands in for the row of a lead byte not asked about yet, so that rows_ can be indexed without a
// null check.
const std::array<DoubleByteTable::Form, 256> DoubleByteTable::kUnaskedRow = [] {
  std::array<Form, 256> row{};
  for (Form& form : row) form.length = kUnasked;
  return row;
}();

// The row of bytes that begin no pair: all lengths are zero, which means no answer here.
const std::array<DoubleByteTable::Form, 256> DoubleByteTable::kNoRow{};

DoubleByteTable::DoubleByteTable(platform::LegacyEncoding encoding)
    : encoding_(encoding), codec_(platform::OpenLegacyDecoder(encoding)) {
  rows_.fill(kUnaskedRow.data());
  // ASCII in one call; a byte beyond it may begin a pair, so alone.
  std::string ascii(0x80, '\0');
  for (int byte = 0; byte < 0x80; ++byte) ascii[byte] = static_cast<char>(byte);
  AskEach(ascii, 1, singles_.data());
  for (int byte = 0x80; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    singles_[byte] = Ask(std::string_view(&single, 1));
  }
  // One ASCII byte that decodes to something else is enough to turn off Feed's shortcuts, which
  // copy such bytes unchanged.
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii_as_is_ = ascii_as_is_ && singles_[byte].length == 1 && singles_[byte].bytes[0] == static_cast<char>(byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (singles_[byte].length != kLead) rows_[byte] = kNoRow.data();
  }
}

// A unit that is no surrogate takes at most three bytes of UTF-8: U+4E2D gives E4 B8 AD and length
// 3. Length 0 means no form.
DoubleByteTable::Form DoubleByteTable::FormOf(char16_t unit) {
  Form form{};
  if (IsSurrogate(unit)) return form;  // a surrogate: none
  form.length = static_cast<std::uint8_t>(WriteUtf8(unit, form.bytes) - form.bytes);
  return form;
}

// Starts from a reset codec, so the answer does not hang on what was asked before. A single byte
// that the codec accepts without giving text is a lead byte; a pair that does so gets no form.
DoubleByteTable::Form DoubleByteTable::Ask(std::string_view bytes) {
  codec_->Reset();
  wide_.clear();
  if (!codec_->Feed(bytes, wide_)) return {};
  if (wide_.empty()) return {{}, bytes.size() == 1 ? kLead : std::uint8_t{0}};  // it waits for more
  if (wide_.size() == 1) return FormOf(wide_[0]);
  // More than a unit from a pair: read alone each time, where it is all
  // that the pair gives.
  return bytes.size() == 2 && codec_->Finish(wide_) ? Form{{}, kAlone} : Form{};
}

// Appends to `utf8` only on success. A codec error, an empty result or an unpaired surrogate gives
// false and leaves it as it was.
bool DoubleByteTable::ReadAlone(std::string_view bytes, std::string& utf8) {
  codec_->Reset();
  wide_.clear();
  if (!codec_->Feed(bytes, wide_) || !codec_->Finish(wide_) || wide_.empty()) return false;
  for (std::size_t i = 0; i < wide_.size(); ++i) {
    if (IsHighSurrogate(wide_[i]) && i + 1 < wide_.size() && IsLowSurrogate(wide_[i + 1])) ++i;
    else if (IsSurrogate(wide_[i])) return false;
  }
  AppendUtf8(wide_, utf8);
  return true;
}

// `forms` must come zeroed, since sequences that are no character are skipped, not written. With
// five pairs of which the third is bad, the first call stops at offset 4, so good is 2 and two
// forms are filled; first becomes 3, and a second call takes the last two.
void DoubleByteTable::AskEach(std::string_view sequences, std::size_t length, Form* forms) {
  // As few calls as there are sequences that are no character: each call
  // takes the rest, up to the first of those.
  const std::size_t count = sequences.size() / length;
  for (std::size_t first = 0; first < count;) {
    codec_->Reset();
    wide_.clear();
    const bool whole = codec_->Feed(sequences.substr(first * length), wide_);
    const std::size_t good = whole ? count - first : codec_->ErrorOffset() / length;
    // Units can be matched to sequences by position only when there are as many of them and the
    // error falls on a sequence's start. `good` was worked out above because Ask resets the codec
    // and wide_.
    if (wide_.size() == good && (whole || codec_->ErrorOffset() % length == 0)) {
      for (std::size_t i = 0; i < good; ++i) forms[first + i] = FormOf(wide_[i]);
    } else {  // not a unit for each: one at a time
      for (std::size_t i = 0; i < good; ++i) forms[first + i] = Ask(sequences.substr((first + i) * length, length));
    }
    first += good + 1;  // the one after the error: its own stays none
  }
}

// asked_rows_ owns the row and rows_ only points to it; the pointer is switched once the row is
// filled.
const DoubleByteTable::Form* DoubleByteTable::AskRow(unsigned char lead) {
  std::unique_ptr<Form[]>& row = asked_rows_[lead];
  row = std::make_unique<Form[]>(256);  // zero: the codec decides
  std::string pairs;
  const bool big5 = encoding_ == platform::LegacyEncoding::kBig5 || encoding_ == platform::LegacyEncoding::kBig5Hkscs;
  for (const ByteRange& range : big5 ? std::span(kBig5Seconds) : std::span(platform::kGbkTrailBytes)) {
    pairs.clear();
    for (int second = range.first; second <= range.last; ++second) {
      pairs.push_back(static_cast<char>(lead));
      pairs.push_back(static_cast<char>(second));
    }
    // The offset makes the second byte itself the index: the first pair of a range from A1 lands
    // in row[0xA1].
    AskEach(pairs, 2, row.get() + range.first);
  }
  // A digit after a lead byte begins a four-byte sequence, so these places carry a mark that sends
  // DecodeOne to Four.
  if (encoding_ == platform::LegacyEncoding::kGb18030 && IsLead(lead)) {
    for (int digit = '0'; digit <= '9'; ++digit) row[digit].length = kFour;
  }
  rows_[lead] = row.get();
  return row.get();
}

// The first two bytes must already be known as a lead and a digit. For 82 35 8F 33 the row is 1 *
// 10 + 5 = 15 and the place in it 14 * 10 + 3 = 143. Gives 0 where the table has no character.
char32_t DoubleByteTable::Four(const unsigned char* bytes) {
  if (!IsLead(bytes[2]) || !IsDigit(bytes[3])) return 0;
  const std::size_t row = static_cast<std::size_t>(bytes[0] - kFirstLead) * kDigits + (bytes[1] - '0');
  const char32_t* characters = row < fours_.size() && fours_[row] ? fours_[row].get() : AskFours(bytes[0], bytes[1]);
  return characters[static_cast<std::size_t>(bytes[2] - kFirstLead) * kDigits + (bytes[3] - '0')];
}

// Asks for all 1260 sequences that share these two bytes together. The outer vector gets its size
// at the first such request, so text without four-byte characters costs no memory for them.
const char32_t* DoubleByteTable::AskFours(unsigned char first, unsigned char second) {
  const std::size_t index = static_cast<std::size_t>(first - kFirstLead) * kDigits + (second - '0');
  if (fours_.empty()) fours_.resize(kFoursPerRow);
  std::string sequences;
  sequences.reserve(4 * kFoursPerRow);
  for (int third = kFirstLead; third <= kLastLead; ++third) {
    for (int fourth = '0'; fourth <= '9'; ++fourth) {
      sequences += {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                    static_cast<char>(fourth)};
    }
  }
  fours_[index] = std::make_unique<char32_t[]>(kFoursPerRow);  // zero: the codec decides
  AskEachFour(sequences, fours_[index].get());
  return fours_[index].get();
}

// Works as AskEach does, but counts code points: three sequences may give four units when one
// character is supplementary, and still match. A lone surrogate breaks the match, and the
// sequences are then asked singly.
void DoubleByteTable::AskEachFour(std::string_view sequences, char32_t* characters) {
  const std::size_t count = sequences.size() / 4;
  std::u32string code_points;
  for (std::size_t first = 0; first < count;) {
    codec_->Reset();
    wide_.clear();
    const bool whole = codec_->Feed(sequences.substr(first * 4), wide_);
    const std::size_t good = whole ? count - first : codec_->ErrorOffset() / 4;
    // As code points: a supplementary character is two units.
    code_points.clear();
    bool paired = true;
    for (std::size_t i = 0; i < wide_.size(); ++i) {
      if (IsHighSurrogate(wide_[i]) && i + 1 < wide_.size() && IsLowSurrogate(wide_[i + 1])) {
        code_points.push_back(CodePointOf(wide_[i], wide_[i + 1]));
        ++i;
      } else {
        paired = paired && !IsSurrogate(wide_[i]);
        code_points.push_back(wide_[i]);
      }
    }
    if (paired && code_points.size() == good && (whole || codec_->ErrorOffset() % 4 == 0)) {
      for (std::size_t i = 0; i < good; ++i) characters[first + i] = code_points[i];
    } else {  // not a character for each: one at a time
      for (std::size_t i = 0; i < good; ++i) characters[first + i] = AskFour(sequences.substr((first + i) * 4, 4));
    }
    first += good + 1;
  }
}

char32_t DoubleByteTable::AskFour(std::string_view bytes) {
  codec_->Reset();
  wide_.clear();
  if (!codec_->Feed(bytes, wide_)) return 0;
  if (wide_.size() == 1 && !IsSurrogate(wide_[0])) return wide_[0];
  if (wide_.size() == 2 && IsHighSurrogate(wide_[0]) && IsLowSurrogate(wide_[1])) return CodePointOf(wide_[0], wide_[1]);
  return 0;
}

// The tables live on the heap, so a reference given out earlier stays valid when tables_ grows.
DoubleByteTable& DoubleByteTables::For(platform::LegacyEncoding encoding) {
  for (const auto& table : tables_) {
    if (table->Encoding() == encoding) return *table;
  }
  return *tables_.emplace_back(std::make_unique<DoubleByteTable>(encoding));
}

// Needs at least one byte. The length given is the number of bytes used, 0 when the character is
// cut and more bytes are needed, or -1 when the codec must decide.
DoubleByteDecoder::Decoded DoubleByteDecoder::DecodeOne(const unsigned char* bytes, std::size_t size, char* write) {
  using Form = DoubleByteTable::Form;
  // Copies the whole fixed-size form, which is cheaper than a copy of varying length; only
  // form.length bytes count, and what lies beyond is overwritten or trimmed later.
  auto put = [&](const Form& form, int length) {
    std::memcpy(write, &form, sizeof form);
    return Decoded{length, form.length};
  };
  const Form& single = table_.Single(bytes[0]);
  if (single.length != DoubleByteTable::kLead) {
    if (single.length == 0) return {-1, 0};
    return put(single, 1);
  }
  if (size < 2) return {0, 0};
  const Form& pair = table_.Row(bytes[0])[bytes[1]];
  if (pair.length == DoubleByteTable::kAlone) {
    // At most three bytes of UTF-8 for each byte, as the buffer has room.
    codec_text_.clear();
    const std::string_view both(reinterpret_cast<const char*>(bytes), 2);
    if (!table_.ReadAlone(both, codec_text_) || codec_text_.size() > 6) return {-1, 0};
    std::memcpy(write, codec_text_.data(), codec_text_.size());
    return {2, static_cast<int>(codec_text_.size())};
  }
  if (pair.length != DoubleByteTable::kFour) {
    if (pair.length == 0) return {-1, 0};
    return put(pair, 2);
  }
  // So 81 30 81 waits for its fourth byte, while 81 30 41 gives -1 at once.
  if (size < 4) {
    // Cut, unless what there is already shows that it is none.
    return {size == 3 && !(bytes[2] >= 0x81 && bytes[2] <= 0xFE) ? -1 : 0, 0};
  }
  const char32_t character = table_.Four(bytes);
  if (character == 0) return {-1, 0};
  return {4, static_cast<int>(WriteUtf8(character, write) - write)};
}

// Once codec_ is open, the table is not used again for this input. False means that the codec met
// an error, whose place is then in error_offset_.
template <class Text>
bool DoubleByteDecoder::Feed(std::string_view bytes, Text& out) {
  if (codec_) return FeedCodec(bytes, out);
  if (bytes.empty()) return true;
  using Form = DoubleByteTable::Form;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // At most three bytes for each byte (four for four), and the last form's
  // fourth byte.
  const std::size_t had = out.size();
  out.resize(had + 3 * size + 8);
  char* write = out.data() + had;
  auto put = [&](const Form& form) {
    std::memcpy(write, &form, sizeof form);
    write += form.length;
  };
  // Has to run before each return and before ToCodec, which appends to `out`: until then `out`
  // still has the unused room at its end.
  auto written = [&] { out.resize(static_cast<std::size_t>(write - out.data())); };

  std::size_t pos = 0;
  if (!cut_.empty()) {
    // The cut character's bytes and the first of this piece, together.
    unsigned char joined[8];
    const std::size_t kept = cut_.size();
    // No sequence is longer than four bytes, so no more than that is joined.
    const std::size_t taken = std::min<std::size_t>(4 - kept, size);
    std::memcpy(joined, cut_.data(), kept);
    std::memcpy(joined + kept, data, taken);
    const Decoded decoded = DecodeOne(joined, kept + taken, write);
    const int length = decoded.length;
    write += decoded.written;
    // Length 0 comes only with fewer than four bytes joined, so the whole piece was taken and cut_
    // stays within three bytes.
    if (length == 0) {
      cut_.append(bytes);
      consumed_ += size;
      written();
      return true;
    }
    if (length < 0) {
      written();
      std::string rest = cut_;
      rest.append(bytes);
      cut_.clear();
      // consumed_ already counts the cut bytes, so the codec's start lies `kept` bytes before it:
      // with 10 consumed and 1 kept, at 9.
      return ToCodec(rest, consumed_ - kept, out);
    }
    cut_.clear();
    // Only this piece's share is skipped: 81 kept and 30 81 30 taken give length 4, so pos starts
    // at 3.
    pos = static_cast<std::size_t>(length) - kept;
  }
  const bool ascii_as_is = table_.AsciiAsIs();
  const Form* const* const rows = table_.Rows();
  while (pos < size) {
    // Where ASCII bytes are themselves: their runs copied a block at a
    // time, and pairs whose rows are known without a call.
    if (ascii_as_is && data[pos] < 0x80) {
      const std::size_t ascii = CopyShortAsciiRun(data + pos, size - pos, write);
      write += ascii;
      pos += ascii;
      continue;
    }
    if (ascii_as_is && pos + 1 < size) {
      const Form& pair = rows[data[pos]][data[pos + 1]];
      // One comparison for lengths 1 to 3: a length of 0 wraps round to a huge number and fails.
      // Bytes that begin no pair have kNoRow here, so they go on to DecodeOne as well.
      if (pair.length - 1u < 3u) {
        put(pair);
        pos += 2;
        continue;
      }
    }
    const Decoded decoded = DecodeOne(data + pos, size - pos, write);
    const int length = decoded.length;
    write += decoded.written;
    if (length > 0) {
      pos += static_cast<std::size_t>(length);
    } else if (length == 0) {
      // These bytes still count as consumed below, which is why the offsets elsewhere subtract the
      // cut length.
      cut_.assign(bytes.substr(pos));
      break;
    } else {
      written();
      return ToCodec(bytes.substr(pos), consumed_ + pos, out);
    }
  }
  written();
  consumed_ += size;
  return true;
}

// A character still cut at the end goes to a codec, which decides whether it is an error. With no
// codec and nothing cut, all the text is already out.
bool DoubleByteDecoder::Finish(std::string& out) {
  if (!codec_ && !cut_.empty()) {
    const std::string cut = std::move(cut_);
    cut_.clear();
    if (!ToCodec(cut, consumed_ - cut.size(), out)) return false;
  }
  if (!codec_) return true;
  wide_.clear();
  if (!codec_->Finish(wide_)) {
    error_offset_ = codec_start_ + codec_->ErrorOffset();
    return false;
  }
  utf8_.Feed(wide_, out);
  utf8_.Finish(out);
  return true;
}

// `offset` is the place of the first of `bytes` in the whole input. The codec counts from its own
// start, so with codec_start_ at 100 an error at its offset 3 is reported as 103.
template <class Text>
bool DoubleByteDecoder::ToCodec(std::string_view bytes, std::size_t offset, Text& out) {
  codec_ = platform::OpenLegacyDecoder(table_.Encoding());
  codec_start_ = offset;
  return FeedCodec(bytes, out);
}

// On an error, what the codec gave for this piece before it is dropped, not appended. The UTF-8
// goes through codec_text_ because `out` need not be a std::string.
template <class Text>
bool DoubleByteDecoder::FeedCodec(std::string_view bytes, Text& out) {
  wide_.clear();
  if (!codec_->Feed(bytes, wide_)) {
    error_offset_ = codec_start_ + codec_->ErrorOffset();
    return false;
  }
  codec_text_.clear();
  utf8_.Feed(wide_, codec_text_);
  out.append(codec_text_);
  return true;
}

// The template bodies are in this source file, so other sources can link only against the two
// kinds of output named here.
template bool DoubleByteDecoder::Feed(std::string_view, std::string&);
template bool DoubleByteDecoder::Feed(std::string_view, SpanText&);

}  // namespace fanjian
