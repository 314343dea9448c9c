// System texts as the program's messages show them.
#pragma once

#include "platform/file_system.h"

#include <string>
#include <string_view>

namespace fanjian::platform {

// A system message without trailing blanks, control characters and '.'.
std::string TrimSystemText(std::string_view text);

// The table file's errors, naming its full path; `reason` is the system's
// text or what the program found ("Not a regular file").
[[noreturn]] void ThrowOpenError(const Path& path, const std::string& reason);
[[noreturn]] void ThrowReadError(const Path& path, const std::string& reason);

}  // namespace fanjian::platform
