// plain_pass: what fanjian-convert would cost if converting were free. Reads
// a UTF-8 file in the pieces fanjian-convert reads, decodes and encodes each
// with the engine's UTF-8 decoder and encoder, and writes the result through
// the same files as fanjian-convert: to OUT as -o writes it (a new file
// beside it, synced, renamed over it), or with OUT "-" to standard output.
// compare-opencc.sh times fanjian-convert against it.
//
// Usage: plain_pass IN OUT

#include "engine/convert_stream.h"
#include "text/utf8.h"
#include "platform/streams.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace fanjian;

void Pass(ByteSource& in, ByteSink& out) {
  Utf8Decoder decoder;
  Utf8Encoder encoder;
  std::vector<char> piece(kReadBytes);
  std::u16string wide;
  std::string bytes;
  for (;;) {
    const std::size_t got = in.Read(piece);
    if (got == 0) break;
    wide.clear();
    bytes.clear();
    if (!decoder.Feed(std::string_view(piece.data(), got), wide)) throw InvalidUtf8Error(decoder.ErrorOffset());
    encoder.Feed(wide, bytes);
    out.Write(bytes);
  }
  if (!decoder.Finish()) throw InvalidUtf8Error(decoder.ErrorOffset());
  bytes.clear();
  encoder.Finish(bytes);
  out.Write(bytes);
  out.Flush();
}

void Run(const std::string& in_path, const std::string& out_path) {
  const platform::ClosedStandardStreams closed = platform::GuardStandardStreams();
  platform::InputFile in(platform::PathFromText(in_path));
  if (out_path == "-") {
    platform::StandardOutput out(closed);
    Pass(in, out);
    return;
  }
  platform::OutputFile out(platform::PathFromText(out_path));
  Pass(in, out);
  out.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: plain_pass IN OUT\n", stderr);
    return 2;
  }
  try {
    Run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plain_pass: %s\n", error.what());
    return 1;
  }
  return 0;
}
