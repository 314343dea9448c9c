// The original program's file-name functions (ExtractFilePath, ExtractFileName,
// FileExists), kept with their rules; the windows list drops by the rule of
// app/dropped_path.h. A Windows path is ANSI text,
// whose separators are never the second byte of a double-byte character; a
// host path on POSIX is the file system's bytes, split at every '/'.
#pragma once

#include "platform/file_system.h"

#include <string>
#include <string_view>

namespace fanjian {

// The bytes that end a folder part. Windows paths are GBK text, where '\' can
// be the second byte of a character and then separates nothing. Host paths are
// UTF-8 bytes, where that rule would misread the bytes of characters such as
// 中 (three bytes in the lead range); '/' is never a GBK second byte anyway.
struct PathSeparators {
  std::string_view bytes;
  bool double_byte_text;
};
inline constexpr PathSeparators kWindowsSeparators{"\\:", true};
// The host's own paths are UTF-8 text: '/' on POSIX; '\\', '/' and ':' on Windows.
inline constexpr PathSeparators kHostSeparators{platform::kPathSeparators, false};

// The path up to and including its last separator; empty when it has none.
std::string_view ExtractFilePath(std::string_view path, PathSeparators separators = kHostSeparators);
// The part after the last separator; the whole path when it has none.
std::string_view ExtractFileName(std::string_view path, PathSeparators separators = kHostSeparators);

// The part of a UTF-16 host path after its last separator (Windows gives
// dropped paths so).
std::u16string_view ExtractFileName(std::u16string_view path);

// True for an existing entry that is not a directory, links followed.
bool FileExists(const std::string& path);

}  // namespace fanjian
