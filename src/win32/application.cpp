#include "win32/application.h"

#include "app/window_texts.h"
#include "platform/file_system.h"
#include "platform/windows/utf16_text.h"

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

std::u16string Utf16(std::string_view utf8) {
  const std::wstring wide = platform::WideFromUtf8(utf8);
  return std::u16string(wide.begin(), wide.end());
}

const std::u16string& ApplicationTitle() {
  static const std::u16string title = [] {
    const std::wstring path = platform::ExecutablePath().native();
    return TitleFromExecutable(std::u16string(path.begin(), path.end()), u"\\/:", LowerCase);
  }();
  return title;
}

const platform::Path& ExecutableFolder() {
  static const platform::Path folder = platform::ExecutableDirectory();
  return folder;
}

void ShowMessage(HWND owner, std::u16string_view text) { RunMessageBox(owner, text, 0); }

std::u16string MissingTableBoxText(std::string_view message) {
  std::u16string text = Utf16(message);
  if (platform::InTemporaryFolder(platform::ExecutablePath())) {
    text += u"\r\n请先解压全部文件，再运行解压出的 fanjian.exe。Extract all files first.";
  }
  return text;
}

void ShowErrorBox(HWND owner, std::u16string_view message) {
  RunMessageBox(owner, ErrorBoxText(message), MB_ICONERROR);
}

void ShowCurrentException(HWND owner) noexcept {
  try {
    ShowErrorBox(owner, Utf16(CurrentExceptionMessage()));
  } catch (...) {
    // Showing the box failed too (no memory left for it): nothing more to do.
  }
}

}  // namespace fanjian::win32
