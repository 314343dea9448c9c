// The system's text for an errno value, as the program's messages show it.
#pragma once

#include "platform/system_text.h"

#include <cstring>
#include <string>

namespace fanjian::platform {

inline std::string ErrorText(int error) { return TrimSystemText(std::strerror(error)); }

}  // namespace fanjian::platform
