// Real texts for the benchmarks, from Debian's packages.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fanjian::bench {

// Real prose where most lines change: the plain text of the
// Traditional-Chinese Debian Reference (package debian-reference-zh-tw).
inline constexpr auto kProsePath = "/usr/share/debian-reference/debian-reference.zh-tw.txt.gz";

// The unpacked bytes of gzip `data`, read from `path`.
inline std::string Gunzip(std::string_view data, const std::string& path) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("zlib failed to start");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    const std::size_t done = out.size();
    out.resize(done + std::max<std::size_t>(data.size() * 4, 1 << 16));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(out.size() - done);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(out.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("cannot read " + path);
  return out;
}

// The prose, or nothing where the package is not installed.
inline std::string ProseText() {
  std::ifstream in(kProsePath, std::ios::binary);
  if (!in) return {};
  const std::string packed((std::istreambuf_iterator<char>(in)), {});
  return Gunzip(packed, kProsePath);
}

// About `bytes` of `source` repeated, cut after a line break.
inline std::string Repeated(std::string_view source, std::size_t bytes) {
  std::string text;
  if (source.empty()) return text;
  text.reserve(bytes + source.size());
  while (text.size() < bytes) text += source;
  text.resize(text.rfind('\n', bytes - 1) + 1);
  return text;
}

}  // namespace fanjian::bench
