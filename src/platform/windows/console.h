// The standard handles as the program writes to them: a console gets UTF-16
// through WriteConsoleW, so that Chinese text reads right whatever the
// console's code page; a file or pipe gets the UTF-8 bytes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace fanjian::platform {

// Writes UTF-8 text to `handle` and gives how many bytes it took: all of
// them, except that a console leaves a sequence cut at the end for the
// caller to keep. Throws std::runtime_error starting with `name` when the
// write fails.
std::size_t WriteText(HANDLE handle, std::string_view utf8, const std::string& name);

// The same to the standard handle `which` (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE).
std::size_t WriteStandard(DWORD which, std::string_view utf8, const std::string& name);

}  // namespace fanjian::platform
