// Byte streams for the tests of encoded input and output: a source that
// gives its bytes in pieces and has nothing more at once where a slow pipe
// would wait, a sink that keeps what it is given and each flush, and the
// encodings by name, as far as the host has their codecs.
#pragma once

#include "platform/byte_stream.h"
#include "platform/text_codec.h"
#include "text/text_encoding.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fanjian::testing {

// Gives the bytes in pieces of `piece` bytes; it has nothing more at once
// at each of `waits`, as a slow pipe has after each line its writer writes.
class Source : public ByteSource {
 public:
  Source(std::string bytes, std::size_t piece, std::vector<std::size_t> waits = {})
      : bytes_(std::move(bytes)), piece_(piece), waits_(std::move(waits)) {}
  std::size_t Read(std::span<char> buffer) override {
    std::size_t got = std::min({piece_, buffer.size(), bytes_.size() - pos_});
    for (std::size_t wait : waits_) {
      if (wait > pos_) {
        got = std::min(got, wait - pos_);
        break;
      }
    }
    std::copy_n(bytes_.data() + pos_, got, buffer.data());
    pos_ += got;
    return got;
  }
  bool Ready() override { return std::find(waits_.begin(), waits_.end(), pos_) == waits_.end(); }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::vector<std::size_t> waits_;
  std::size_t pos_ = 0;
};

class Sink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  void Flush() override { flushed.push_back(out); }
  std::string out;
  std::vector<std::string> flushed;
};

inline std::string ReadAll(ByteSource& source) {
  std::string all;
  std::vector<char> buffer(7);  // small reads, to cut everything
  while (const std::size_t got = source.Read(buffer)) all.append(buffer.data(), got);
  return all;
}

// Where the host lacks the codec (Wine has no code page 54936).
inline bool HostHas(const TextEncoding& encoding) {
  if (encoding.IsUnicode()) return true;
  try {
    platform::OpenLegacyDecoder(encoding.legacy);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

inline TextEncoding Named(const char* name) { return EncodingNamed(name).value(); }

}  // namespace fanjian::testing
