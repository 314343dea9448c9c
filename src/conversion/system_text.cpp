/*
 * Makes paths absolute without resolving links, and trims the tail of system messages.
 */
#include "conversion/system_text.h"

#include <filesystem>

namespace fanjian {

std::string FullPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

std::string TrimSystemText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    auto byte = static_cast<unsigned char>(text[end - 1]);
    // As unsigned, bytes from 0x80 up stay above ' ' and are kept; "Failed.\r\n" becomes "Failed".
    if (byte > ' ' && byte != '.' && byte != 0x7F) break;
    --end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace fanjian
