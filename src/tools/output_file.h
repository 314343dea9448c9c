// Where the command-line converter writes its results.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;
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
  explicit ReplacingFile(std::string path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() override;  // removes the temporary file unless committed

  void Write(std::string_view bytes) override;
  void Commit();

 private:
  void Flush();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::string buffer_;
};

// Writes all of `bytes` to `fd`; throws with `what` on failure.
void WriteAll(int fd, std::string_view bytes, const std::string& what);

}  // namespace fanjian
