// The running executable's path and folder as text, where the programs look
// for their table and take their title from.
#pragma once

#include <string>

namespace fanjian {

// The real path of the running executable (links resolved), as the file
// system's bytes (UTF-8 on Windows). Throws std::runtime_error when it cannot
// be found.
std::string ExecutablePath();
// The folder of that path, ending in its separator.
std::string ExecutableDirectory();

}  // namespace fanjian
