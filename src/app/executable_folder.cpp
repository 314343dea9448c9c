/*
 * Hands the platform layer's executable path and folder to the programs as text.
 */
#include "app/executable_folder.h"

#include "platform/file_system.h"

namespace fanjian {

std::string ExecutablePath() { return platform::PathText(platform::ExecutablePath()); }

std::string ExecutableDirectory() { return platform::PathText(platform::ExecutableDirectory()); }

}  // namespace fanjian
