// fanjian.exe: the program block. Creates the main window, shows it as the
// shell asked, lists the files named on the command line (Send To, a drop
// on the program's icon) as a drop of them, and runs the message loop, which
// offers every key-down to the window's action list before the text box
// gets it.
#include "win32/Unit1.h"
#include "win32/application.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The command line's arguments after the program's name.
std::vector<std::u16string> CommandLineFiles() {
  std::vector<std::u16string> files;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return files;
  for (int i = 1; i < count; ++i) files.emplace_back(reinterpret_cast<const char16_t*>(arguments[i]));
  ::LocalFree(arguments);
  return files;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  try {
    fanjian::win32::TForm1 form(instance);
    form.Show(show_command);
    if (const std::vector<std::u16string> files = CommandLineFiles(); !files.empty()) form.ListFiles(files);
    MSG message{};
    // Only WM_QUIT (0) ends the loop. -1 is a failure to get a message (seen
    // after a drop of some 30,000 files), not the end: the window goes on.
    for (;;) {
      const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
      if (got == 0) break;
      if (got == -1) continue;
      if (form.IsShortCut(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  } catch (...) {
    fanjian::win32::ShowCurrentException(nullptr);
    return 1;
  }
}
