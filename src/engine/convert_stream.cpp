#include "engine/convert_stream.h"

#include "engine/utf8_converter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fanjian {
namespace {

bool IsLineBreak(char byte) { return byte == '\n' || byte == '\r'; }

}  // namespace

ConversionCache::ConversionCache(const THashedStringList& table)
    : table_(table), learned_(std::make_unique<Learned>(table)) {}

ConversionCache::~ConversionCache() = default;

InvalidUtf8Error::InvalidUtf8Error(std::size_t offset)
    : std::runtime_error("invalid UTF-8 at byte " + std::to_string(offset)), offset_(offset) {}

void ConvertStream(ByteSource& source, const THashedStringList& table, ByteSink& sink) {
  ConversionCache cache(table);
  ConvertStream(source, cache, sink);
}

void ConvertStream(ByteSource& source, ConversionCache& cache, ByteSink& sink) {
  Utf8Converter converter(cache.learned(), cache.Table(), sink);
  StreamInto(source, converter, sink);
}

void StreamInto(ByteSource& source, Utf8Converter& converter, ByteSink& sink) {
  std::vector<char> buffer(kReadBytes);
  for (;;) {
    const std::size_t got = source.Read(buffer);
    if (got == 0) break;
    // Up to the last line break first: when the input then has nothing more
    // at once, that much is written out. (A line break's byte is never part
    // of a longer UTF-8 sequence.)
    const std::string_view bytes(buffer.data(), got);
    const std::size_t settled =
        static_cast<std::size_t>(std::find_if(bytes.rbegin(), bytes.rend(), IsLineBreak).base() - bytes.begin());
    converter.Feed(bytes.substr(0, settled));
    const bool waiting = !source.Ready();
    if (waiting && settled > 0) converter.EndStretch();
    converter.Feed(bytes.substr(settled));
    if (waiting) {
      converter.WriteOut();
      sink.Flush();
    }
  }
  converter.Finish();
  sink.Flush();
}

}  // namespace fanjian
