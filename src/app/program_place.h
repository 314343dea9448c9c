// Where the running program lies, as fanjian.exe's texts need it.
#pragma once

#include <string>

namespace fanjian {

// The real path of the running executable as UTF-16 text. Throws
// std::runtime_error when it cannot be found.
std::u16string ExecutablePathText();

// True when the program runs from inside the user's folder for temporary
// files (Windows: a zip that Explorer opened without extracting it);
// always false on POSIX.
bool RunsFromTemporaryFolder();

}  // namespace fanjian
