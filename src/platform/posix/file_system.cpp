#include "platform/file_system.h"

#include "platform/errors.h"
#include "platform/system_text.h"
#include "platform/posix/error_text.h"
#include "platform/posix/file_descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fanjian::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::string PathText(const Path& path) { return path.native(); }

Path PathFromText(const std::string& text) { return Path(text); }

std::string FullPathText(const Path& path) {
  std::error_code error;
  const Path absolute = std::filesystem::absolute(path, error);
  return error ? path.native() : absolute.lexically_normal().native();
}

EntryState ProbeEntry(const Path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? EntryState::kDirectory : EntryState::kPresent;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return EntryState::kMissing;
    default:  // EACCES on a folder of the path, EIO, ...
      return EntryState::kUnreachable;
  }
}

bool EntryExists(const Path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> DirectoryEntryNames(const Path& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

Path ExecutablePath() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw std::runtime_error("Cannot find the folder of this program (/proc/self/exe): " + ErrorText(errno));
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return Path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Path ExecutableDirectory() {
  const std::string path = ExecutablePath().native();
  return Path(path.substr(0, path.rfind('/') + 1));
}

Path UserConfigFolder() {
  // The base directory rules: a relative XDG_CONFIG_HOME is ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return Path(config);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return Path(home) / ".config";
  return {};
}

Path SystemDataFolder() { return Path("/usr/share"); }

std::string ReadRegularFile(const Path& path) {
  // Non-blocking, so that a FIFO or device never stalls the open.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) ThrowOpenError(path, ErrorText(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) ThrowOpenError(path, ErrorText(errno));
  if (!S_ISREG(info.st_mode)) ThrowOpenError(path, "Not a regular file");

  // One byte more than the size, so that the read which finds the end needs
  // no new buffer; the file may still have grown meanwhile.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadError(path, ErrorText(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace fanjian::platform
