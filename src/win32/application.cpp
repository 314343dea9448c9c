#include "win32/application.h"

#include "conversion/file_names.h"
#include "conversion/window_texts.h"
#include "win32/text.h"

#include <new>
#include <stdexcept>
#include <vector>

namespace fanjian::win32 {
namespace {

void LowerCase(std::u16string& text) {
  if (!text.empty()) ::CharLowerBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
}

std::u16string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
    buffer.resize(buffer.size() * 2);
  }
}

void RunMessageBox(HWND owner, std::u16string_view text, UINT icon) {
  const std::u16string body(text);
  ::MessageBoxW(owner, WideChars(body), WideChars(ApplicationTitle()), MB_OK | icon);
}

}  // namespace

const std::u16string& ApplicationTitle() {
  static const std::u16string title = TitleFromExecutable(ExecutablePath(), u"\\/:", LowerCase);
  return title;
}

const std::string& ExecutableFolder() {
  static const std::string folder = ExecutableDirectory();
  return folder;
}

void ShowMessage(HWND owner, std::u16string_view text) { RunMessageBox(owner, text, 0); }

void ShowErrorBox(HWND owner, std::u16string_view message) {
  RunMessageBox(owner, ErrorBoxText(message), MB_ICONERROR);
}

void ShowCurrentException(HWND owner) noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      ShowErrorBox(owner, u"Out of memory");
    } catch (const std::exception& error) {
      ShowErrorBox(owner, Utf16(error.what()));
    } catch (...) {
      ShowErrorBox(owner, u"Unknown error");
    }
  } catch (...) {
    // Showing the box failed too (no memory left for it): nothing more to do.
  }
}

}  // namespace fanjian::win32
