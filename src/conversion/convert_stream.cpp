#include "conversion/convert_stream.h"

#include "conversion/unicode_converter.h"
#include "conversion/utf8.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace fanjian {
namespace {

constexpr std::size_t kReadBytes = 1 << 16;
// The converter is fed so little at a time that one step's output stays
// near this many code units even when every character matches the table's
// longest value.
constexpr std::size_t kStepOutputUnits = 1 << 20;
// Converted text is encoded and written in slices of this many code units.
constexpr std::size_t kWriteUnits = 1 << 16;
constexpr std::u16string_view kLineBreaks = u"\n\n\n";

bool IsLineBreak(char16_t unit) { return unit == u'\n' || unit == u'\r'; }

// How many code units one step feeds: a value decodes to at most one code
// unit per byte, and each code unit fed gives at most one match.
std::size_t StepUnits(const THashedStringList& table) {
  std::size_t longest = 1;
  for (int line = 0; line < table.Count(); ++line) longest = std::max(longest, table.Strings(line).size());
  return std::clamp<std::size_t>(kStepOutputUnits / longest, 1, kReadBytes);
}

// One text, converted in stretches that end at line breaks where the input
// waits. Each stretch has a converter of its own. A new one is first fed as
// many line breaks as the text before it has code units modulo four, and
// these come out first, as they are, and are dropped: the padding at the end
// of the text then is that of the whole text.
class StretchConverter {
 public:
  StretchConverter(const THashedStringList& table, ByteSink& sink)
      : table_(table), sink_(sink), step_units_(StepUnits(table)) {
    converter_.emplace(table_);
  }

  void Feed(std::u16string_view text) {
    length_ += text.size();
    while (!text.empty()) {
      const std::u16string_view step = text.substr(0, step_units_);
      converter_->Feed(step, converted_);
      Write();
      text.remove_prefix(step.size());
    }
  }

  // The text so far ends in a line break: converts all of it.
  void EndStretch() {
    converter_->Finish(converted_);
    Write();
    converter_.emplace(table_);
    dropped_ = length_ % 4;
    converter_->Feed(kLineBreaks.substr(0, dropped_), converted_);
  }

  void Finish() {
    converter_->Finish(converted_);
    Write();
    bytes_.clear();
    encoder_.Finish(bytes_);
    sink_.Write(bytes_);
  }

 private:
  void Write() {
    std::u16string_view text = converted_;
    const std::size_t dropped = std::min(dropped_, text.size());
    text.remove_prefix(dropped);
    dropped_ -= dropped;
    while (!text.empty()) {
      bytes_.clear();
      encoder_.Feed(text.substr(0, kWriteUnits), bytes_);
      sink_.Write(bytes_);
      text.remove_prefix(std::min(text.size(), kWriteUnits));
    }
    converted_.clear();
  }

  const THashedStringList& table_;
  ByteSink& sink_;
  const std::size_t step_units_;
  std::optional<UnicodeConverter> converter_;
  std::size_t length_ = 0;   // code units of the text so far
  std::size_t dropped_ = 0;  // line breaks of the converter's own still to drop
  Utf8Encoder encoder_;
  std::u16string converted_;
  std::string bytes_;
};

}  // namespace

InvalidUtf8Error::InvalidUtf8Error(std::size_t offset)
    : std::runtime_error("invalid UTF-8 at byte " + std::to_string(offset)), offset_(offset) {}

void ConvertStream(ByteSource& source, const THashedStringList& table, ByteSink& sink) {
  StretchConverter converter(table, sink);
  Utf8Decoder decoder;
  std::vector<char> buffer(kReadBytes);
  std::u16string wide;
  for (;;) {
    const std::size_t got = source.Read(buffer);
    if (got == 0) break;
    wide.clear();
    if (!decoder.Feed(std::string_view(buffer.data(), got), wide)) throw InvalidUtf8Error(decoder.ErrorOffset());
    // Up to the last line break first: when the input then has nothing more
    // at once, that much is written out.
    const std::u16string_view text = wide;
    const std::size_t settled = static_cast<std::size_t>(
        std::find_if(text.rbegin(), text.rend(), IsLineBreak).base() - text.begin());
    converter.Feed(text.substr(0, settled));
    const bool waiting = !source.Ready();
    if (waiting && settled > 0) converter.EndStretch();
    converter.Feed(text.substr(settled));
    if (waiting) sink.Flush();
  }
  if (!decoder.Finish()) throw InvalidUtf8Error(decoder.ErrorOffset());
  converter.Finish();
  sink.Flush();
}

}  // namespace fanjian
