#include "platform/streams.h"

#include "platform/system_text.h"
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fanjian::platform {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + TrimSystemText(std::strerror(errno)));
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes all of `bytes` to `fd`; throws with `what` on failure.
void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw SystemError(what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

InputFile::InputFile() : handle_(STDIN_FILENO), owned_(false), name_("standard input") {}

InputFile::InputFile(const Path& path) : handle_(-1), owned_(true), name_(PathText(path)) {
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle_ < 0) throw SystemError(name_);
}

InputFile::~InputFile() {
  if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw SystemError(name_);
  }
}

void StdoutSink::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void StdoutSink::Flush() {
  WriteAll(STDOUT_FILENO, buffer_, "standard output");
  buffer_.clear();
}

ReplacingFile::ReplacingFile(const Path& path) : path_(path) {
  std::string name = path_.native() + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw SystemError(PathText(path_));
  handle_ = fd;
  temporary_ = name;

  // The new file gets the mode of the one it replaces, or the usual one.
  struct stat info {};
  mode_t mode = ::stat(path_.c_str(), &info) == 0 ? info.st_mode & 07777 : 0666 & ~CurrentUmask();
  ::fchmod(fd, mode);
}

ReplacingFile::~ReplacingFile() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    ::unlink(temporary_.c_str());
  }
}

void ReplacingFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void ReplacingFile::Flush() {
  WriteAll(static_cast<int>(handle_), buffer_, PathText(path_));
  buffer_.clear();
}

void ReplacingFile::Commit() {
  Flush();
  const int fd = static_cast<int>(handle_);
  if (::fsync(fd) != 0) throw SystemError(PathText(path_));
  handle_ = -1;
  if (::close(fd) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary_.c_str());
    errno = error;
    throw SystemError(PathText(path_));
  }
}

}  // namespace fanjian::platform
