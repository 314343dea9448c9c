// System texts as the program's messages show them.
#pragma once

#include <string>
#include <string_view>

namespace fanjian::platform {

// A system message without trailing blanks, control characters and '.'.
std::string TrimSystemText(std::string_view text);

}  // namespace fanjian::platform
