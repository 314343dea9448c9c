// fanjian.exe's entry point (wWinMain). Answers /?, --help and --version in a
// message box (it has no console), or creates the main window, shows it as
// the shell asked, lists the files named on the command line (Send To, a
// drop on the program's icon) as a drop of them, and runs the message loop,
// which offers every key-down to the window's action list before the text
// box gets it.
#include "app/command_words.h"
#include "win32/Unit1.h"
#include "win32/application.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#ifndef FANJIAN_VERSION
#error "FANJIAN_VERSION must give the program's version"
#endif

namespace {

constexpr char16_t kHelp[] =
    u"Usage: fanjian.exe [FILE...]\r\n"
    u"An always-on-top window for Chinese text.\r\n"
    u"\r\n"
    u"Drop files on the window to list their names, one per line; the caption "
    u"shows how many were dropped. Files named on the command line are listed "
    u"as a drop of them; -- before the names lets one begin with -.\r\n"
    u"Ctrl+T converts the text from traditional to simplified Chinese with the "
    u"table Big5_GB.txt next to the program.\r\n"
    u"Ctrl+A selects all the text.\r\n"
    u"Ctrl+R gives the dropped files the names on the text's lines, line for "
    u"line, once you have said OK to what changes.\r\n"
    u"A right click on the text gives these commands in a menu; after a drop, "
    u"also one that converts the dropped files' contents (the files under "
    u"dropped folders too) in place, once you have said OK.\r\n"
    u"\r\n"
    u"/?, --help\tshow this text\r\n"
    u"--version\tshow the version";

// The command line's arguments after the program's name.
std::vector<std::u16string> CommandLineWords() {
  std::vector<std::u16string> words;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return words;
  for (int i = 1; i < count; ++i) words.emplace_back(reinterpret_cast<const char16_t*>(arguments[i]));
  ::LocalFree(arguments);
  return words;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  try {
    const fanjian::WindowArguments arguments = fanjian::ParseWindowArguments(CommandLineWords());
    switch (arguments.request) {
      case fanjian::WindowRequest::kHelp:
        fanjian::win32::ShowMessage(nullptr, kHelp);
        return 0;
      case fanjian::WindowRequest::kVersion:
        fanjian::win32::ShowMessage(nullptr, u"fanjian " FANJIAN_VERSION);
        return 0;
      case fanjian::WindowRequest::kOpen:
        break;
    }
    fanjian::win32::TForm1 form(instance);
    form.Show(show_command);
    if (!arguments.files.empty()) form.ListFiles(arguments.files);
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
