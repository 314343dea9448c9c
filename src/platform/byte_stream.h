// Where the stream converter reads its bytes and where it writes them: small
// interfaces that a file, standard input and output, or a test implement.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace fanjian {

// How much the stream passes ask a source for at a time.
inline constexpr std::size_t kReadBytes = 1 << 16;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads what is there now, up to `buffer.size()` bytes, waiting only while
  // there is nothing yet; 0 at the end.
  virtual std::size_t Read(std::span<char> buffer) = 0;
  // False when a read now would wait for more (a pipe whose writer is slow).
  virtual bool Ready() = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Passes on what has been written so far: the input is waiting for more.
  virtual void Flush() = 0;
};

}  // namespace fanjian
