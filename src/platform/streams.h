// The command-line converter's files: its inputs, standard output, and an
// output file replaced whole once everything has converted. Part of the
// platform seam (file_system.h).
#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fanjian::platform {

// Something converted text is written to, in pieces.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// An input read from its start to its end; its errors name it.
class InputFile {
 public:
  // Standard input.
  InputFile();
  // The named file, opened read-only. Throws std::runtime_error naming it
  // when it cannot be opened.
  explicit InputFile(const Path& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Up to `size` bytes; 0 at the end. Throws std::runtime_error naming the
  // input when the read fails.
  std::size_t Read(char* buffer, std::size_t size);
  // "standard input" or the path as given.
  const std::string& Name() const { return name_; }

 private:
  std::intptr_t handle_;
  bool owned_;
  std::string name_;
};

// Standard output, written in large pieces.
class StdoutSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override;
  void Flush();

 private:
  std::string buffer_;
};

// A file that is written whole to a temporary file beside it and renamed
// into place by `Commit`, so that a failure leaves an earlier file as it was.
class ReplacingFile : public OutputSink {
 public:
  explicit ReplacingFile(const Path& path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() override;  // removes the temporary file unless committed

  void Write(std::string_view bytes) override;
  void Commit();

 private:
  void Flush();

  Path path_;
  Path temporary_;
  std::intptr_t handle_ = -1;
  std::string buffer_;
};

}  // namespace fanjian::platform
