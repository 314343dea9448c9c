// TForm1: the main window on Windows. A top-level window that stays on top,
// filled by a multi-line EDIT control (Memo1); its action list holds Ctrl+T
// (ActBig5GB) and Ctrl+A (ActSelectAll), which the message loop offers every
// key-down to before the EDIT control sees it; dropped files are listed by
// name.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace fanjian::win32 {

class TForm1 {
 public:
  // Creates the hidden window and its text box, then runs FormCreate.
  explicit TForm1(HINSTANCE instance);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  HWND Handle() const { return handle_; }
  void Show(int show_command);

  // The action list: true when `message` is a key-down of one of its
  // shortcuts for this window, which then has run and used the key up.
  bool IsShortCut(const MSG& message);

  void FormCreate();
  void FormDestroy();
  void ActBig5GBExecute();
  void ActSelectAllExecute();
  void WMDropFiles(HDROP drop);
  // Lists the names of items given as paths, as a drop of them does: the
  // files named on the command line.
  void ListFiles(const std::vector<std::u16string>& paths);
  void WMDpiChanged(UINT dpi, const RECT& suggested);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateMemo();
  void SetFormFont(UINT dpi);
  void SetIcons(UINT dpi);
  std::u16string MemoText() const;

  HWND handle_ = nullptr;
  HWND Memo1 = nullptr;
  HFONT font_ = nullptr;
  HICON icons_[2] = {};  // small, big
};

}  // namespace fanjian::win32
