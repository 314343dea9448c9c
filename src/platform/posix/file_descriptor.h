// An open file descriptor that is closed when it goes out of scope.
#pragma once

#include <unistd.h>

namespace fanjian::platform {

class FileDescriptor {
 public:
  // `owned` false leaves the descriptor open (standard input, say).
  explicit FileDescriptor(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

}  // namespace fanjian::platform
