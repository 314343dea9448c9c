// The application layer of the Windows window: the application title, the
// two message boxes, and the boundary that turns an exception leaving a
// handler into the error box.
#pragma once

#include "app/program_place.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace fanjian::win32 {

// The window's text is UTF-16 (Windows' own); the engine's messages are UTF-8.
std::u16string Utf16(std::string_view utf8);
inline const wchar_t* WideChars(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The caption of every message box: the executable's name by the title rule
// ("fanjian" for fanjian.exe).
const std::u16string& ApplicationTitle();

// The executable's folder, ending in '\'.
const platform::Path& ExecutableFolder();

// A modal box owned by `owner`, so that it stands above the always-on-top
// window: the title as caption, `text`, no icon, OK.
void ShowMessage(HWND owner, std::u16string_view text);

// A modal box owned by `owner` with `caption`, `text`, no icon, and OK (the
// default, Return) and Cancel (Escape): true for OK.
bool AskOkCancel(HWND owner, std::u16string_view caption, std::u16string_view text);

// The missing-table message as its box shows it: the message on its own
// line; then, when the program runs from inside the temporary folder (a zip
// opened in Explorer and not extracted), a line that says to extract all
// files first.
std::u16string MissingTableBoxText(std::string_view message);
// The same with the error icon and the error box's '.' rule.
void ShowErrorBox(HWND owner, std::u16string_view message);

// Shows the exception being handled in the error box (CurrentExceptionMessage).
// Call it from a catch block.
void ShowCurrentException(HWND owner) noexcept;

// Runs a handler so that an exception it raises ends it and shows the error
// box; the message loop goes on.
template <class Handler>
void RunHandler(HWND owner, Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowCurrentException(owner);
  }
}

}  // namespace fanjian::win32
