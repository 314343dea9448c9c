#include "platform/system_text.h"

namespace fanjian::platform {

std::string TrimSystemText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte > ' ' && byte != '.' && byte != 0x7F) break;
    --end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace fanjian::platform
