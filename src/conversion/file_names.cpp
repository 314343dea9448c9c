/*
 * Splits paths at their last separator, tests for files and finds the running executable through
 * /proc.
 */
#include "conversion/file_names.h"

#include "conversion/code_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace fanjian {
namespace {

// The position just past the last separator, or 0 when there is none.
std::size_t NameStart(std::string_view path, PathSeparators separators) {
  for (std::size_t pos = path.size(); pos > 0; --pos) {
    // In double-byte text a separator's value can be a character's second byte, as 0x5C can in
    // GBK; such a byte must not split the name.
    if (separators.bytes.find(path[pos - 1]) != std::string_view::npos &&
        !(separators.double_byte_text && IsSecondByte(path, pos - 1))) {
      return pos;
    }
  }
  return 0;
}

}  // namespace

std::string_view ExtractFilePath(std::string_view path, PathSeparators separators) {
  return path.substr(0, NameStart(path, separators));
}

std::string_view ExtractFileName(std::string_view path, PathSeparators separators) {
  return path.substr(NameStart(path, separators));
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a folder is no file; any failure of stat counts as missing.
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw std::system_error(errno, std::generic_category(), "Cannot find the executable");
    // readlink cuts a long path without an error, so a completely filled buffer is retried at
    // twice the size.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutableDirectory() {
  return std::string(ExtractFilePath(ExecutablePath()));
}

}  // namespace fanjian
