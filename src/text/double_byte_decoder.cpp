#include "text/double_byte_decoder.h"

#include "text/unicode.h"
#include "platform/gbk_bytes.h"

#include <cstring>
#include <span>

namespace fanjian {

bool DoubleByteTable::Takes(platform::LegacyEncoding encoding) {
  return encoding == platform::LegacyEncoding::kBig5 || encoding == platform::LegacyEncoding::kGbk;
}

namespace {

// The second bytes of each encoding's pairs, as ranges of bytes that the
// codec is asked about together; a pair with another is left to the codec.
using platform::ByteRange;
constexpr ByteRange kBig5Seconds[] = {{0x40, 0x7E}, {0xA1, 0xFE}};

}  // namespace

DoubleByteTable::DoubleByteTable(platform::LegacyEncoding encoding)
    : encoding_(encoding), codec_(platform::OpenLegacyDecoder(encoding)) {
  // ASCII in one call; a byte beyond it may begin a pair, so alone.
  std::string ascii(0x80, '\0');
  for (int byte = 0; byte < 0x80; ++byte) ascii[byte] = static_cast<char>(byte);
  AskEach(ascii, 1, singles_.data());
  for (int byte = 0x80; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    singles_[byte] = Ask(std::string_view(&single, 1));
  }
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii_as_is_ = ascii_as_is_ && singles_[byte].length == 1 && singles_[byte].bytes[0] == static_cast<char>(byte);
  }
}

DoubleByteTable::Form DoubleByteTable::FormOf(char16_t unit) {
  Form form{};
  if (IsSurrogate(unit)) return form;  // a surrogate: none
  form.length = static_cast<std::uint8_t>(WriteUtf8(unit, form.bytes) - form.bytes);
  return form;
}

DoubleByteTable::Form DoubleByteTable::Ask(std::string_view bytes) {
  codec_->Reset();
  wide_.clear();
  if (!codec_->Feed(bytes, wide_)) return {};
  if (wide_.empty()) return {{}, bytes.size() == 1 ? kLead : std::uint8_t{0}};  // it waits for more
  return wide_.size() == 1 ? FormOf(wide_[0]) : Form{};
}

void DoubleByteTable::AskEach(std::string_view sequences, std::size_t length, Form* forms) {
  // As few calls as there are sequences that are no character: each call
  // takes the rest, up to the first of those.
  const std::size_t count = sequences.size() / length;
  for (std::size_t first = 0; first < count;) {
    codec_->Reset();
    wide_.clear();
    const bool whole = codec_->Feed(sequences.substr(first * length), wide_);
    const std::size_t good = whole ? count - first : codec_->ErrorOffset() / length;
    if (wide_.size() == good && (whole || codec_->ErrorOffset() % length == 0)) {
      for (std::size_t i = 0; i < good; ++i) forms[first + i] = FormOf(wide_[i]);
    } else {  // not a unit for each: one at a time
      for (std::size_t i = 0; i < good; ++i) forms[first + i] = Ask(sequences.substr((first + i) * length, length));
    }
    first += good + 1;  // the one after the error: its own stays none
  }
}

const DoubleByteTable::Form* DoubleByteTable::AskRow(unsigned char lead) {
  std::unique_ptr<Form[]>& row = rows_[lead];
  row = std::make_unique<Form[]>(256);  // zero: the codec decides
  std::string pairs;
  const bool big5 = encoding_ == platform::LegacyEncoding::kBig5;
  for (const ByteRange& range : big5 ? std::span(kBig5Seconds) : std::span(platform::kGbkTrailBytes)) {
    pairs.clear();
    for (int second = range.first; second <= range.last; ++second) {
      pairs.push_back(static_cast<char>(lead));
      pairs.push_back(static_cast<char>(second));
    }
    AskEach(pairs, 2, row.get() + range.first);
  }
  return row.get();
}

DoubleByteTable& DoubleByteTables::For(platform::LegacyEncoding encoding) {
  for (const auto& table : tables_) {
    if (table->Encoding() == encoding) return *table;
  }
  return *tables_.emplace_back(std::make_unique<DoubleByteTable>(encoding));
}

bool DoubleByteDecoder::Feed(std::string_view bytes, std::string& out) {
  if (codec_) return FeedCodec(bytes, out);
  if (bytes.empty()) return true;
  using Form = DoubleByteTable::Form;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // At most three bytes for each byte, and the last form's fourth byte.
  const std::size_t had = out.size();
  out.resize(had + 3 * size + 4);
  char* write = out.data() + had;
  auto put = [&](const Form& form) {
    std::memcpy(write, &form, sizeof form);
    write += form.length;
  };
  auto written = [&] { out.resize(static_cast<std::size_t>(write - out.data())); };

  std::size_t pos = 0;
  if (cut_lead_ >= 0) {
    const auto lead = static_cast<unsigned char>(cut_lead_);
    cut_lead_ = -1;
    const Form& pair = table_.Row(lead)[data[0]];
    if (pair.length == 0) {
      written();
      std::string rest(1, static_cast<char>(lead));
      rest.append(bytes);
      return ToCodec(rest, consumed_ - 1, out);
    }
    put(pair);
    pos = 1;
  }
  while (pos < size) {
    // Eight ASCII bytes at a time, where they are themselves.
    std::uint64_t word;
    if (table_.AsciiAsIs() && size - pos >= sizeof word) {
      std::memcpy(&word, data + pos, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        std::memcpy(write, &word, sizeof word);
        write += sizeof word;
        pos += sizeof word;
        continue;
      }
    }
    const Form& single = table_.Single(data[pos]);
    if (single.length == DoubleByteTable::kLead) {
      if (pos + 1 == size) {
        cut_lead_ = data[pos];
        break;
      }
      const Form& pair = table_.Row(data[pos])[data[pos + 1]];
      if (pair.length == 0) {
        written();
        return ToCodec(bytes.substr(pos), consumed_ + pos, out);
      }
      put(pair);
      pos += 2;
    } else if (single.length != 0) {
      put(single);
      ++pos;
    } else {
      written();
      return ToCodec(bytes.substr(pos), consumed_ + pos, out);
    }
  }
  written();
  consumed_ += size;
  return true;
}

bool DoubleByteDecoder::Finish(std::string& out) {
  if (!codec_ && cut_lead_ >= 0) {
    const char lead = static_cast<char>(cut_lead_);
    cut_lead_ = -1;
    if (!ToCodec(std::string_view(&lead, 1), consumed_ - 1, out)) return false;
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

bool DoubleByteDecoder::ToCodec(std::string_view bytes, std::size_t offset, std::string& out) {
  codec_ = platform::OpenLegacyDecoder(table_.Encoding());
  codec_start_ = offset;
  return FeedCodec(bytes, out);
}

bool DoubleByteDecoder::FeedCodec(std::string_view bytes, std::string& out) {
  wide_.clear();
  if (!codec_->Feed(bytes, wide_)) {
    error_offset_ = codec_start_ + codec_->ErrorOffset();
    return false;
  }
  utf8_.Feed(wide_, out);
  return true;
}

}  // namespace fanjian
