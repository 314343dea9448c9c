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

// Why the folder of the output file `name` cannot take its new content, in
// words that speak of the file and its folder: "NAME: FOLDER: no such
// folder", "NAME: FOLDER: not a folder", or "NAME: cannot write in the
// folder FOLDER: REASON" (`reason` is the system's text).
enum class FolderFault { kMissing, kNotAFolder, kNotWritable };
std::string OutputFolderMessage(const std::string& name, const Path& folder, FolderFault fault,
                                const std::string& reason);

}  // namespace fanjian::platform
