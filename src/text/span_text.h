// Text written straight into a caller's buffer, through the part of
// std::string's interface that the decoders use (size, resize, data,
// append): nothing is zeroed and nothing copied after, and the buffer never
// grows, so the caller gives each call no more input than its room takes.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

namespace fanjian {

class SpanText {
 public:
  explicit SpanText(std::span<char> buffer) : buffer_(buffer) {}

  std::size_t size() const { return size_; }
  char* data() { return buffer_.data(); }
  void resize(std::size_t size) {
    if (size > buffer_.size()) throw std::length_error("decoded text beyond its buffer");
    size_ = size;
  }
  void append(std::string_view bytes) {
    const std::size_t at = size_;
    resize(at + bytes.size());
    std::memcpy(buffer_.data() + at, bytes.data(), bytes.size());
  }

 private:
  std::span<char> buffer_;
  std::size_t size_ = 0;
};

}  // namespace fanjian
