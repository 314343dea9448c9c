// Paths and system texts as the program's messages show them.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// The absolute, lexically normal form of a path; links are not resolved.
std::string FullPath(const std::string& path);

// A system message without trailing blanks, control characters and '.'.
std::string TrimSystemText(std::string_view text);

}  // namespace fanjian
