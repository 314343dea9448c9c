/*
 * Gathers output in memory and writes it out through WriteAll once 64 KiB have collected.
 * ReplacingFile fills a temporary file that Commit renames into place; until then fd_ stays open,
 * which tells the destructor to remove it. StdoutSink writes its remainder only when Flush is
 * called.
 */
#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fanjian {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

mode_t CurrentUmask() {
  // The mask can be read only by setting it, so it is put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw SystemError(what);
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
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

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  std::vector<char> name(path_.begin(), path_.end());
  const char suffix[] = ".XXXXXX";
  // sizeof counts the closing zero, which mkostemp needs.
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw SystemError(path_);
  temporary_ = name.data();

  // The new file gets the mode of the one it replaces, or the usual one.
  struct stat info {};
  // With a umask of 022, a new file gets 0644.
  mode_t mode = ::stat(path_.c_str(), &info) == 0 ? info.st_mode & 07777 : 0666 & ~CurrentUmask();
  ::fchmod(fd_, mode);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temporary_.c_str());
  }
}

void ReplacingFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void ReplacingFile::Flush() {
  WriteAll(fd_, buffer_, path_);
  buffer_.clear();
}

void ReplacingFile::Commit() {
  Flush();
  if (::fsync(fd_) != 0) throw SystemError(path_);
  int fd = fd_;
  // From here the destructor does nothing, so a failure below removes the temporary file itself.
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    // unlink may change errno, which SystemError reads.
    int error = errno;
    ::unlink(temporary_.c_str());
    errno = error;
    throw SystemError(path_);
  }
}

}  // namespace fanjian
