// fanjian.exe: the program block. Creates the main window, shows it as the
// shell asked, and runs the message loop, which offers every key-down to the
// window's action list before the text box gets it.
#include "win32/Unit1.h"
#include "win32/application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  try {
    fanjian::win32::TForm1 form(instance);
    form.Show(show_command);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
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
