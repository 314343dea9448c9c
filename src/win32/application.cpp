/*
 * Shows the program's modal message boxes and keeps the title and folder that come from the
 * executable's path, each worked out on first use. Text given as a view is copied into a string
 * first, because MessageBoxW reads up to a terminating zero that a view need not have. A caught
 * exception passes from ShowCurrentException through ShowErrorBox to RunMessageBox, turning from
 * UTF-8 into UTF-16 on the way.
 */
#include "win32/application.h"

#include "app/program_place.h"
#include "app/window_texts.h"

#include <new>
#include <stdexcept>

namespace fanjian::win32 {
namespace {

void LowerCase(std::u16string& text) {
  if (!text.empty()) ::CharLowerBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
}

void RunMessageBox(HWND owner, std::u16string_view text, UINT icon) {
  const std::u16string body(text);
  ::MessageBoxW(owner, WideChars(body), WideChars(ApplicationTitle()), MB_OK | icon);
}

}  // namespace

std::u16string Utf16(std::string_view utf8) { return TextFromUtf8(utf8); }

const std::u16string& ApplicationTitle() {
  static const std::u16string title = TitleFromExecutable(ExecutablePathText(), u"\\/:", LowerCase);
  return title;
}

const platform::Path& ExecutableFolder() {
  static const platform::Path folder = fanjian::ExecutableFolder();
  return folder;
}

void ShowMessage(HWND owner, std::u16string_view text) { RunMessageBox(owner, text, 0); }

bool AskOkCancel(HWND owner, std::u16string_view caption, std::u16string_view text) {
  const std::u16string title(caption);
  const std::u16string body(text);
  return ::MessageBoxW(owner, WideChars(body), WideChars(title), MB_OKCANCEL | MB_DEFBUTTON1) == IDOK;
}

std::u16string MissingTableBoxText(std::string_view message) {
  std::u16string text = Utf16(message);
  if (RunsFromTemporaryFolder()) {
    text += u"\r\n请先解压全部文件，再运行解压出的 fanjian.exe。Extract all files first.";
  }
  return text;
}

void ShowErrorBox(HWND owner, std::u16string_view message) {
  RunMessageBox(owner, ErrorBoxText(message), MB_ICONERROR);
}

void ShowCurrentException(HWND owner) noexcept {
  // Building the message allocates memory and can throw; the function is noexcept, so an exception
  // that got out would end the program.
  try {
    ShowErrorBox(owner, Utf16(CurrentExceptionMessage()));
  } catch (...) {
    // Showing the box failed too (no memory left for it): nothing more to do.
  }
}

}  // namespace fanjian::win32
