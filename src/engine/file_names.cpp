/*
 * Splits a path at its last separator and tests whether a file exists. Both byte-string functions
 * cut where NameStart says, so with the same separators the folder part and the name join back to
 * the whole path.
 */
#include "engine/file_names.h"

#include "text/code_page.h"
#include "platform/file_system.h"

namespace fanjian {
namespace {

// The position just past the last separator, or 0 when there is none.
std::size_t NameStart(std::string_view path, PathSeparators separators) {
  // Scans from the end: `C:\a.txt` with kWindowsSeparators stops at the backslash and gives 3.
  for (std::size_t pos = path.size(); pos > 0; --pos) {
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

std::u16string_view ExtractFileName(std::u16string_view path) {
  const std::string_view separators = kHostSeparators.bytes;
  for (std::size_t pos = path.size(); pos > 0; --pos) {
    const char16_t unit = path[pos - 1];
    // Without the 0x80 check, the cast would cut U+015C to 0x5C, a backslash.
    if (unit < 0x80 && separators.find(static_cast<char>(unit)) != std::string_view::npos) return path.substr(pos);
  }
  return path;
}

bool FileExists(const std::string& path) {
  return platform::ProbeEntry(platform::PathFromText(path)) == platform::EntryState::kPresent;
}

}  // namespace fanjian
