/*
 * Trims the end of system messages and throws the open and read errors, whose text joins a file's
 * full path with a reason.
 */
#include "platform/system_text.h"

#include "platform/errors.h"

namespace fanjian::platform {

std::string TrimSystemText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    auto byte = static_cast<unsigned char>(text[end - 1]);
    // Unsigned, so UTF-8 bytes from 0x80 up stop the trimming; "Denied.\r\n" becomes "Denied".
    if (byte > ' ' && byte != '.' && byte != 0x7F) break;
    --end;
  }
  return std::string(text.substr(0, end));
}

void ThrowOpenError(const Path& path, const std::string& reason) {
  throw EFOpenError("Cannot open file \"" + FullPathText(path) + "\". " + reason);
}

void ThrowReadError(const Path& path, const std::string& reason) {
  throw EReadError("Cannot read file \"" + FullPathText(path) + "\". " + reason);
}

}  // namespace fanjian::platform
