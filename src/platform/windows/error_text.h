// The system's text for an error code (GetLastError), as the program's
// messages show it.
#pragma once

#include <string>

namespace fanjian::platform {

// In the user's language, without trailing blanks, control characters and '.'.
std::string SystemErrorText(unsigned long error);

}  // namespace fanjian::platform
