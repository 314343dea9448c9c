// The one form in which the program hands a path to Windows' file
// functions, so that long paths work on every Windows: with
// longPathAware in the manifest and long paths enabled in the system, the
// limit of MAX_PATH is gone anyway; elsewhere only the \\?\ form goes past it.
#pragma once

#include <filesystem>
#include <string>

namespace fanjian::platform {

// Paths whose full form has at least this many UTF-16 units take the long
// form: MAX_PATH (260, the terminator included) less the 12 units that
// Windows keeps free in a folder's path for an 8.3 file name.
inline constexpr std::size_t kLongPathUnits = 260 - 12;

// `path` as the file functions take it. A path whose full form (absolute,
// '/' made '\', "." and ".." resolved: the \\?\ form gets no such
// treatment from the system) is kLongPathUnits long or longer becomes
// \\?\C:\... or, for a network path, \\?\UNC\server\share\...; a shorter
// path, a device (\\.\) and a path already in the \\?\ form stay as given.
std::wstring SystemPath(const std::filesystem::path& path);

// The absolute, lexically normal form of `path` (GetFullPathNameW); the
// path as given when there is none.
std::wstring FullPath(const std::filesystem::path& path);

}  // namespace fanjian::platform
