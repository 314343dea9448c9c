#include "text/form_encoder.h"

#include "text/ascii_runs.h"
#include "text/span_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <cstring>

namespace fanjian {
namespace {

// Between the characters of a block asked in one call: a character of one
// byte in every encoding, and never a byte of another's form.
constexpr char16_t kSeparator = u'\x01';

void AppendCodePoint(char32_t code_point, std::u16string& text) {
  if (code_point < kFirstSupplementary) {
    text.push_back(static_cast<char16_t>(code_point));
  } else {
    text.push_back(HighSurrogateOf(code_point));
    text.push_back(LowSurrogateOf(code_point));
  }
}

}  // namespace

const std::array<FormEncoder::Form, 256> FormEncoder::kUnaskedBlock = [] {
  std::array<Form, 256> block{};
  for (Form& form : block) form.length = kUnasked;
  return block;
}();

FormEncoder::FormEncoder(platform::LegacyEncoding encoding) : exact_(encoding) {
  blocks_.fill(kUnaskedBlock.data());
  const Form* ascii = AskBlock(0);
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii_as_is_ = ascii_as_is_ && ascii[byte].length == 1 && ascii[byte].bytes[0] == static_cast<char>(byte);
  }
}

FormEncoder::Form FormEncoder::AskAlone(char32_t code_point) {
  text_.clear();
  AppendCodePoint(code_point, text_);
  bytes_.clear();
  if (exact_.Feed(text_, bytes_) != kAllEncoded) return {};
  Form form{};
  if (bytes_.empty() || bytes_.size() > sizeof form.bytes) {
    form.length = kByCodec;
    return form;
  }
  std::memcpy(form.bytes, bytes_.data(), bytes_.size());
  form.length = static_cast<std::uint8_t>(bytes_.size());
  return form;
}

const FormEncoder::Form* FormEncoder::AskBlock(char32_t block) {
  auto& forms = asked_.emplace_back(std::make_unique<Form[]>(256));  // zero: no form
  const char32_t base = block << 8;
  // The block's characters, each followed by the separator, and where each
  // begins in the text; the separator itself is asked alone.
  std::vector<char32_t> characters;
  std::vector<std::size_t> starts;
  text_.clear();
  for (char32_t code_point = base; code_point < base + 256; ++code_point) {
    if (IsSurrogate(code_point)) continue;
    if (code_point == kSeparator) {
      forms[code_point - base] = AskAlone(code_point);
      continue;
    }
    characters.push_back(code_point);
    starts.push_back(text_.size());
    AppendCodePoint(code_point, text_);
    text_.push_back(kSeparator);
  }
  const std::u16string text = std::move(text_);
  // Each call takes the rest, up to the first character without a form.
  for (std::size_t first = 0; first < characters.size();) {
    bytes_.clear();
    const std::size_t stop = exact_.Feed(std::u16string_view(text).substr(starts[first]), bytes_);
    std::size_t end = characters.size();
    if (stop != kAllEncoded) {
      end = first;
      while (end < characters.size() && starts[end] - starts[first] < stop) ++end;
    }
    // The forms between the separators, one for each character.
    std::vector<std::string_view> pieces;
    std::string_view rest = bytes_;
    for (std::size_t at; (at = rest.find(static_cast<char>(kSeparator))) != std::string_view::npos;) {
      pieces.push_back(rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }
    bool regular = pieces.size() == end - first && rest.empty();
    for (std::size_t i = 0; regular && i < pieces.size(); ++i) {
      regular = !pieces[i].empty() && pieces[i].size() <= sizeof(Form::bytes);
    }
    for (std::size_t i = first; i < end; ++i) {
      Form& form = forms[characters[i] - base];
      if (!regular) {
        form = AskAlone(characters[i]);
        continue;
      }
      const std::string_view piece = pieces[i - first];
      std::memcpy(form.bytes, piece.data(), piece.size());
      form.length = static_cast<std::uint8_t>(piece.size());
    }
    first = end + 1;  // the one without a form stays at zero
  }
  blocks_[block] = forms.get();
  return forms.get();
}

template <class Text>
std::size_t FormEncoder::Feed(std::string_view utf8, Text& out) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = begin + utf8.size();
  // At most two bytes for each byte (a four-byte form of a two-byte
  // character), and the last form's unused bytes.
  const std::size_t had = out.size();
  out.resize(had + 2 * utf8.size() + 8);
  char* write = out.data() + had;
  auto written = [&] { out.resize(static_cast<std::size_t>(write - out.data())); };
  const bool ascii_as_is = ascii_as_is_;
  const Form* const* const blocks = blocks_.data();

  for (const unsigned char* read = begin; read < end;) {
    if (*read < 0x80 && ascii_as_is) {
      const std::size_t ascii = CopyShortAsciiRun(read, static_cast<std::size_t>(end - read), write);
      write += ascii;
      read += ascii;
      continue;
    }
    if ((*read & 0xF0) == 0xE0) {  // three bytes, as Chinese has them
      const char32_t code_point = static_cast<char32_t>((read[0] & 0x0F) << 12 | (read[1] & 0x3F) << 6 | (read[2] & 0x3F));
      const Form& form = blocks[code_point >> 8][code_point & 0xFF];
      if (form.length - 1u < sizeof form.bytes) {
        std::memcpy(write, form.bytes, sizeof form.bytes);
        write += form.length;
        read += 3;
        continue;
      }
    }
    int length;
    const char32_t code_point = ReadValidUtf8(read, length);
    const Form& form = blocks[code_point >> 8][code_point & 0xFF];
    if (form.length - 1u < sizeof form.bytes) {
      std::memcpy(write, form.bytes, sizeof form.bytes);
      write += form.length;
      read += length;
      continue;
    }
    if (form.length == kUnasked) {
      AskBlock(code_point >> 8);
      continue;  // this character again
    }
    if (form.length == 0) {
      written();
      return static_cast<std::size_t>(read - begin);
    }
    // Through the ExactEncoder itself.
    written();
    text_.clear();
    AppendCodePoint(code_point, text_);
    bytes_.clear();
    if (exact_.Feed(text_, bytes_) != kAllEncoded) return static_cast<std::size_t>(read - begin);
    out.append(bytes_);
    read += length;
    const std::size_t at = out.size();
    out.resize(at + 2 * static_cast<std::size_t>(end - read) + 8);
    write = out.data() + at;
  }
  written();
  return kAllEncoded;
}

template std::size_t FormEncoder::Feed(std::string_view, std::string&);
template std::size_t FormEncoder::Feed(std::string_view, SpanText&);

}  // namespace fanjian
