// Where the running program lies, as the windows need it: its folder,
// where the table is looked for first, and its path for the caption.
#pragma once

#include "platform/file_system.h"

#include <string>

namespace fanjian {

// The folder of the running executable, links resolved, and its real path.
// Throw std::runtime_error when they cannot be found.
platform::Path ExecutableFolder();
platform::Path ExecutableFile();

// The real path of the running executable as UTF-16 text. Throws
// std::runtime_error when it cannot be found.
std::u16string ExecutablePathText();

// True when the program runs from inside the user's folder for temporary
// files (Windows: a zip that Explorer opened without extracting it);
// always false on POSIX.
bool RunsFromTemporaryFolder();

}  // namespace fanjian
