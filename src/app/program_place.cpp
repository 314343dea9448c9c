/*
 * Passes on the platform's answers about the running executable, converting its path to UTF-16
 * where text is wanted.
 */
#include "app/program_place.h"

#include "app/window_texts.h"
#include "platform/file_system.h"

namespace fanjian {

platform::Path ExecutableFolder() { return platform::ExecutableDirectory(); }

platform::Path ExecutableFile() { return platform::ExecutablePath(); }

std::u16string ExecutablePathText() {
#ifdef _WIN32
  // wchar_t is 16 bits on Windows, so copying unit by unit keeps the UTF-16 intact.
  const std::wstring path = platform::ExecutablePath().native();
  return std::u16string(path.begin(), path.end());
#else
  return TextFromUtf8(platform::PathText(platform::ExecutablePath()));
#endif
}

bool RunsFromTemporaryFolder() { return platform::InTemporaryFolder(platform::ExecutablePath()); }

}  // namespace fanjian
