// What the Windows shell tests need from Windows itself:
//   test_helper lock FILE   holds FILE open without sharing, says "locked"
//                           on standard output, and lets go when standard
//                           input ends
//   test_helper error CODE  prints the system's text for the error CODE as
//                           the program's messages show it (UTF-8, trailing
//                           blanks, control characters and '.' removed)
//   test_helper box CAPTION prints the message box of that caption as
//                           "caption|text|icon or no icon|owner's caption",
//                           or nothing while there is none
//   test_helper menu        prints the frame of the open popup menu as
//                           "x y width height", or nothing while there is none
//   test_helper code-page N exits with 0 when the system has code page N
//   test_helper clipboard   prints the clipboard's text (CR LF as LF), as
//                           a Windows program would paste it
//   test_helper set-clipboard TEXT  puts TEXT on the clipboard
//   test_helper focus       prints "caption|class" of the foreground window
//                           and of its control that has the keyboard focus
//   test_helper text        prints the text of that control (CR LF as LF),
//                           asked of its program, which must answer within
//                           5 s
//   test_helper resources EXE  prints the program's resources: its version
//                           strings ("FileDescription=..."), "icon=" and the
//                           sizes of its icon's images, and its manifest
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text, int length) {
  std::string bytes(static_cast<std::size_t>(length) * 3, '\0');
  bytes.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(),
                                                              static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

void Print(const std::string& bytes) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Lock(const wchar_t* path) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "test_helper: cannot open the file (error %lu)\n", ::GetLastError());
    return 1;
  }
  Print("locked\n");
  char buffer[256];
  DWORD got = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  ::CloseHandle(file);
  return 0;
}

int ErrorText(unsigned long code) {
  wchar_t text[1024] = {};
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, 1024, nullptr);
  while (length > 0 && (text[length - 1] <= L' ' || text[length - 1] == L'.' || text[length - 1] == 0x7F)) --length;
  Print(Utf8(text, static_cast<int>(length)));
  return 0;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

struct BoxSearch {
  std::wstring caption;
  HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<BoxSearch*>(search_address);
  wchar_t class_name[64] = {};
  ::GetClassNameW(window, class_name, 64);
  if (::IsWindowVisible(window) && std::wcscmp(class_name, L"#32770") == 0 && TextOf(window) == search->caption) {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

struct BoxContent {
  std::wstring text;
  bool icon = false;
};

BOOL CALLBACK ReadControl(HWND control, LPARAM content_address) {
  auto* content = reinterpret_cast<BoxContent*>(content_address);
  wchar_t class_name[64] = {};
  ::GetClassNameW(control, class_name, 64);
  if (!::IsWindowVisible(control) || _wcsicmp(class_name, L"Static") != 0) return TRUE;
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  if ((style & SS_TYPEMASK) == SS_ICON) {
    content->icon = content->icon || ::SendMessageW(control, STM_GETICON, 0, 0) != 0;
  } else if (!TextOf(control).empty()) {
    content->text = TextOf(control);
  }
  return TRUE;
}

int Box(const wchar_t* caption) {
  BoxSearch search{caption};
  ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  if (search.box == nullptr) return 1;
  BoxContent content;
  ::EnumChildWindows(search.box, ReadControl, reinterpret_cast<LPARAM>(&content));
  HWND owner = ::GetWindow(search.box, GW_OWNER);
  const std::wstring line = search.caption + L"|" + content.text + L"|" + (content.icon ? L"icon" : L"no icon") +
                            L"|" + (owner != nullptr ? TextOf(owner) : L"(no owner)");
  Print(Utf8(line.c_str(), static_cast<int>(line.size())));
  return 0;
}

// The clipboard, which another program (Wine's own, among them) may hold
// open for a moment.
bool OpenTheClipboard() {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (::OpenClipboard(nullptr)) return true;
    ::Sleep(50);
  }
  std::fprintf(stderr, "test_helper: cannot open the clipboard (error %lu)\n", ::GetLastError());
  return false;
}

int PrintClipboard() {
  if (!OpenTheClipboard()) return 1;
  std::wstring text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = units;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  for (std::size_t pos = 0; (pos = text.find(L"\r\n", pos)) != std::wstring::npos;) text.erase(pos, 1);
  Print(Utf8(text.c_str(), static_cast<int>(text.size())));
  return 0;
}

int SetClipboard(const wchar_t* text) {
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (data == nullptr) return 1;
  std::memcpy(::GlobalLock(data), text, bytes);
  ::GlobalUnlock(data);
  if (!OpenTheClipboard()) return 1;
  ::EmptyClipboard();
  const bool set = ::SetClipboardData(CF_UNICODETEXT, data) != nullptr;
  ::CloseClipboard();
  return set ? 0 : 1;
}

std::string VersionString(const std::wstring& exe, const wchar_t* name) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  if (size == 0) return "(no version information)";
  std::string block(size, '\0');
  if (!::GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return "(unreadable)";
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) return "(none)";
  const auto* text = static_cast<const wchar_t*>(value);
  return Utf8(text, static_cast<int>(std::wcslen(text)));
}

std::string_view ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  HRSRC found = ::FindResourceW(module, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(module, found);
  return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found)};
}

int Resources(const wchar_t* exe) {
  HMODULE module = ::LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    std::fprintf(stderr, "test_helper: cannot load the program (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::string out;
  for (const wchar_t* name : {L"FileDescription", L"Comments", L"FileVersion", L"ProductVersion", L"ProductName",
                              L"OriginalFilename", L"LegalCopyright"}) {
    out += Utf8(name, static_cast<int>(std::wcslen(name))) + "=" + VersionString(exe, name) + "\n";
  }
  // The icon group: a header of three WORDs, then 14 bytes an image, its
  // width first (0 for 256) and its RT_ICON resource's id last. Each image
  // is a bitmap or a PNG, told by its first bytes; the sizes and the sizes
  // stored as PNG, and all the images' bytes.
  const std::string_view group = ResourceBytes(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  std::string sizes, png_sizes;
  std::size_t image_bytes = 0;
  if (group.size() >= 6) {
    const auto word = [&](std::size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>(group[at]) | static_cast<unsigned char>(group[at + 1]) << 8);
    };
    const unsigned count = word(4);
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
      const unsigned width = static_cast<unsigned char>(group[6 + 14 * i]);
      const std::string size = std::to_string(width == 0 ? 256 : width);
      sizes += (sizes.empty() ? "" : " ") + size;
      const std::string_view image = ResourceBytes(module, RT_ICON, MAKEINTRESOURCEW(word(6 + 14 * i + 12)));
      image_bytes += image.size();
      if (image.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) png_sizes += (png_sizes.empty() ? "" : " ") + size;
    }
  }
  out += "icon=" + sizes + "\nicon-png=" + png_sizes + "\nicon-bytes=" + std::to_string(image_bytes) + "\n";
  const std::string_view manifest = ResourceBytes(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
  out += "manifest:\n" + std::string(manifest) + "\n";
  Print(out);
  ::FreeLibrary(module);
  return 0;
}

// The foreground window and its control with the keyboard focus, which
// belong to another program: its GUI thread says which that is.
HWND FocusedControl(HWND* foreground) {
  *foreground = ::GetForegroundWindow();
  if (*foreground == nullptr) return nullptr;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(*foreground, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

int Focus() {
  HWND foreground = nullptr;
  HWND focused = FocusedControl(&foreground);
  wchar_t class_name[64] = {};
  if (focused != nullptr) ::GetClassNameW(focused, class_name, 64);
  const std::wstring line = (foreground != nullptr ? TextOf(foreground) : L"(none)") + L"|" + class_name;
  Print(Utf8(line.c_str(), static_cast<int>(line.size())));
  return 0;
}

int FocusedText() {
  HWND foreground = nullptr;
  HWND focused = FocusedControl(&foreground);
  if (focused == nullptr) {
    std::fprintf(stderr, "test_helper: no control has the keyboard focus\n");
    return 1;
  }
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(focused, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    std::fprintf(stderr, "test_helper: the focused control did not answer (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(focused, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &got)) {
    std::fprintf(stderr, "test_helper: the focused control did not answer (error %lu)\n", ::GetLastError());
    return 1;
  }
  text.resize(got);
  for (std::size_t pos = 0; (pos = text.find(L"\r\n", pos)) != std::wstring::npos;) text.erase(pos, 1);
  Print(Utf8(text.c_str(), static_cast<int>(text.size())));
  return 0;
}

}  // namespace

int Menu() {
  HWND popup = ::FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !::IsWindowVisible(popup)) return 1;
  RECT frame{};
  ::GetWindowRect(popup, &frame);
  Print(std::to_string(frame.left) + " " + std::to_string(frame.top) + " " + std::to_string(frame.right - frame.left) +
        " " + std::to_string(frame.bottom - frame.top) + "\n");
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"lock") == 0) return Lock(argv[2]);
  if (argc == 3 && std::wcscmp(argv[1], L"error") == 0) return ErrorText(std::wcstoul(argv[2], nullptr, 10));
  if (argc == 3 && std::wcscmp(argv[1], L"box") == 0) return Box(argv[2]);
  if (argc == 2 && std::wcscmp(argv[1], L"menu") == 0) return Menu();
  if (argc == 3 && std::wcscmp(argv[1], L"code-page") == 0) return ::IsValidCodePage(std::wcstoul(argv[2], nullptr, 10)) ? 0 : 1;
  if (argc == 3 && std::wcscmp(argv[1], L"resources") == 0) return Resources(argv[2]);
  if (argc == 2 && std::wcscmp(argv[1], L"clipboard") == 0) return PrintClipboard();
  if (argc == 3 && std::wcscmp(argv[1], L"set-clipboard") == 0) return SetClipboard(argv[2]);
  if (argc == 2 && std::wcscmp(argv[1], L"focus") == 0) return Focus();
  if (argc == 2 && std::wcscmp(argv[1], L"text") == 0) return FocusedText();
  std::fprintf(stderr,
               "usage: test_helper lock FILE | error CODE | box CAPTION | code-page NUMBER | resources EXE |"
               " clipboard | set-clipboard TEXT | focus | text\n");
  return 2;
}
