// edit_bench: what fanjian.exe's text box costs under Wine (or Windows), for
// scripts/time-windows-ctrl-t.
//
//   edit_bench edit TEXT CONVERTED
//     Times, in a window of the form's size with a bare text box of the
//     form's styles (EDIT, multi-line, word wrap, vertical scroll bar, no
//     length limit) and the window's font (CreateFormFont, for the caption's
//     characters), filled with TEXT (UTF-8):
//       settext    one WM_SETTEXT of CONVERTED
//       settext-from-end, settext-from-start, settext-keeping-end
//                  the same with the caret and the view at the text's end
//                  before it: as they are, put at the start first (EM_SETSEL,
//                  EM_LINESCROLL), or put back at the end after it
//       replacesel select all and EM_REPLACESEL of CONVERTED (undoable)
//       undo       the EM_UNDO after it
//     Prints "NAME SECONDS" lines as they come.
//   edit_bench richedit TEXT CONVERTED
//     The same in a RichEdit control (MSFTEDIT, plain text, multi-level
//     undo), after a first "richedit-fill" (the WM_SETTEXT of TEXT).
//   edit_bench wait-change
//     Finds fanjian.exe's text box, prints "ready", waits for a line on
//     standard input, then asks the box for its first characters until they
//     differ from those it had, and prints the seconds that took: a message
//     sent to the box is answered only once its window is idle again, so
//     this is the time until a command that changed the text has finished.
#include "app/form.h"
#include "win32/form_font.h"

#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring ReadUtf8(const wchar_t* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read a text");
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::wstring text(bytes.size() + 1, L'\0');
  text.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                              text.data(), static_cast<int>(text.size()))));
  // The text box holds CR LF line breaks, as a paste gives them.
  std::wstring crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  return crlf;
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Print(const char* name, double seconds) {
  std::printf("%s %.3f\n", name, seconds);
  std::fflush(stdout);
}

// The window's font, as fanjian.exe makes it for its text box; its face is
// said on standard error.
HFONT FormFont(HWND window) {
  static HFONT font = [window] {
    const std::u16string caption(fanjian::form::kCaption);
    HFONT made = fanjian::win32::CreateFormFont(fanjian::win32::WindowDpi(window),
                                                 std::wstring(caption.begin(), caption.end()));
    if (made == nullptr) made = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, made);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(screen, LF_FACESIZE, face);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    std::fprintf(stderr, "edit_bench: the text box's face: %ls\n", face);
    return made;
  }();
  return font;
}

// A shown window of the form's outer size with a text box of `box_class`
// over its client area.
struct Box {
  HWND frame = nullptr;
  HWND box = nullptr;
  Box(const wchar_t* box_class, DWORD extra_style) {
    frame = ::CreateWindowExW(0, L"edit_bench", L"edit_bench", WS_OVERLAPPEDWINDOW, 511, 137, 448, 261, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    RECT client;
    ::GetClientRect(frame, &client);
    box = ::CreateWindowExW(WS_EX_CLIENTEDGE, box_class, L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                                extra_style,
                            0, 0, client.right, client.bottom, frame, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (frame == nullptr || box == nullptr) throw std::runtime_error("cannot make the window");
    ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont(frame)), FALSE);
    ::ShowWindow(frame, SW_SHOW);
    ::UpdateWindow(frame);
    Pump();
  }
  ~Box() { ::DestroyWindow(frame); }
  double Send(UINT message, WPARAM w, LPARAM l) {
    const double start = Now();
    ::SendMessageW(box, message, w, l);
    const double seconds = Now() - start;
    Pump();
    return seconds;
  }
};

int Controls(const wchar_t* text_path, const wchar_t* converted_path, bool richedit) {
  // (The EDIT control with `richedit` false, the RichEdit control with it.)
  const std::wstring text = ReadUtf8(text_path);
  const std::wstring converted = ReadUtf8(converted_path);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ::DefWindowProcW;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"edit_bench";
  ::RegisterClassW(&window_class);
  auto text_of = [](const std::wstring& s) { return reinterpret_cast<LPARAM>(s.c_str()); };
  if (!richedit) {
    {
      Box box(L"EDIT", 0);
      ::SendMessageW(box.box, EM_SETLIMITTEXT, 0, 0);
      box.Send(WM_SETTEXT, 0, text_of(text));
      Print("settext", box.Send(WM_SETTEXT, 0, text_of(converted)));
    }
    // The same with the caret and the view at the text's end before it (as
    // after a paste): as it is, with them put at the start first, and with
    // them put back at the end after it.
    enum Way { kFromEnd, kFromStart, kKeepingEnd };
    for (const Way way : {kFromEnd, kFromStart, kKeepingEnd}) {
      Box box(L"EDIT", 0);
      ::SendMessageW(box.box, EM_SETLIMITTEXT, 0, 0);
      box.Send(WM_SETTEXT, 0, text_of(text));
      const auto end = static_cast<WPARAM>(text.size());
      box.Send(EM_SETSEL, end, static_cast<LPARAM>(end));
      box.Send(EM_SCROLLCARET, 0, 0);
      const LRESULT top = ::SendMessageW(box.box, EM_GETFIRSTVISIBLELINE, 0, 0);
      const double start = Now();
      if (way == kFromStart) {
        ::SendMessageW(box.box, EM_SETSEL, 0, 0);
        ::SendMessageW(box.box, EM_LINESCROLL, 0, -::SendMessageW(box.box, EM_GETFIRSTVISIBLELINE, 0, 0));
      }
      ::SendMessageW(box.box, WM_SETTEXT, 0, text_of(converted));
      if (way == kKeepingEnd) {
        ::SendMessageW(box.box, EM_SETSEL, end, static_cast<LPARAM>(end));
        ::SendMessageW(box.box, EM_LINESCROLL, 0, top - ::SendMessageW(box.box, EM_GETFIRSTVISIBLELINE, 0, 0));
      }
      Print(way == kFromEnd ? "settext-from-end" : way == kFromStart ? "settext-from-start" : "settext-keeping-end",
            Now() - start);
      Pump();
    }
    Box box(L"EDIT", 0);
    ::SendMessageW(box.box, EM_SETLIMITTEXT, 0, 0);
    box.Send(WM_SETTEXT, 0, text_of(text));
    ::SendMessageW(box.box, EM_SETSEL, 0, -1);
    Print("replacesel", box.Send(EM_REPLACESEL, TRUE, text_of(converted)));
    Print("undo", box.Send(EM_UNDO, 0, 0));
  } else {
    if (::LoadLibraryW(L"msftedit.dll") == nullptr) throw std::runtime_error("no msftedit.dll");
    Box box(MSFTEDIT_CLASS, 0);
    ::SendMessageW(box.box, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
    ::SendMessageW(box.box, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    Print("richedit-fill", box.Send(WM_SETTEXT, 0, text_of(text)));
    Print("richedit-settext", box.Send(WM_SETTEXT, 0, text_of(converted)));
    box.Send(WM_SETTEXT, 0, text_of(text));
    ::SendMessageW(box.box, EM_SETSEL, 0, -1);
    Print("richedit-replacesel", box.Send(EM_REPLACESEL, TRUE, text_of(converted)));
    Print("richedit-undo", box.Send(EM_UNDO, 0, 0));
  }
  return 0;
}

std::wstring Prefix(HWND box) {
  wchar_t text[64] = {};
  ::SendMessageW(box, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

int WaitChange() {
  HWND form = ::FindWindowW(L"TForm1", nullptr);
  HWND box = form ? ::FindWindowExW(form, nullptr, L"EDIT", nullptr) : nullptr;
  if (box == nullptr) {
    std::fputs("edit_bench: no fanjian.exe window\n", stderr);
    return 1;
  }
  const std::wstring before = Prefix(box);
  std::puts("ready");
  std::fflush(stdout);
  char line[16];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
  const double start = Now();
  while (Prefix(box) == before) ::Sleep(1);
  Print("changed", Now() - start);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if ((command == L"edit" || command == L"richedit") && argc == 4) {
      return Controls(argv[2], argv[3], command == L"richedit");
    }
    if (command == L"wait-change" && argc == 2) return WaitChange();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "edit_bench: %s\n", error.what());
    return 1;
  }
  std::fputs("usage: edit_bench edit|richedit TEXT CONVERTED | edit_bench wait-change\n", stderr);
  return 2;
}
