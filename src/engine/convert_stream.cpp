#include "engine/convert_stream.h"

#include "engine/unicode_converter.h"
#include "engine/utf8.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fanjian {
namespace {

// The converter is fed so little at a time that one step's output stays
// near this many code units even when every character matches the table's
// longest value.
constexpr std::size_t kStepOutputUnits = 1 << 20;
// Converted text is encoded and written in slices of this many code units.
constexpr std::size_t kWriteUnits = 1 << 16;

bool IsLineBreak(char16_t unit) { return unit == u'\n' || unit == u'\r'; }

// How many code units one step feeds: a value decodes to at most one code
// unit per byte, and each code unit fed gives at most one match.
std::size_t StepUnits(const THashedStringList& table) {
  return std::clamp<std::size_t>(kStepOutputUnits / std::max<std::size_t>(table.LongestLine(), 1), 1, kReadBytes);
}

// One text, converted in stretches that end at line breaks where the input
// waits: at the end of each, the converter finishes what it kept back. No
// name holds a line break, so no match reaches across one, and the
// converter goes on with what follows as in the whole text.
class StretchConverter {
 public:
  StretchConverter(const THashedStringList& table, ByteSink& sink)
      : sink_(sink), step_units_(StepUnits(table)), converter_(table) {}

  void Feed(std::u16string_view text) {
    while (!text.empty()) {
      const std::u16string_view step = text.substr(0, step_units_);
      converter_.Feed(step, converted_);
      Write();
      text.remove_prefix(step.size());
    }
  }

  // The text so far ends in a line break: converts all of it.
  void EndStretch() {
    converter_.Finish(converted_);
    Write();
  }

  void Finish() {
    EndStretch();
    bytes_.clear();
    encoder_.Finish(bytes_);
    sink_.Write(bytes_);
  }

 private:
  void Write() {
    std::u16string_view text = converted_;
    while (!text.empty()) {
      bytes_.clear();
      encoder_.Feed(text.substr(0, kWriteUnits), bytes_);
      sink_.Write(bytes_);
      text.remove_prefix(std::min(text.size(), kWriteUnits));
    }
    converted_.clear();
  }

  ByteSink& sink_;
  const std::size_t step_units_;
  UnicodeConverter converter_;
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
