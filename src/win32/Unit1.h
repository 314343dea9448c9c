// TForm1: the main window on Windows. A top-level window that stays on top,
// filled by a multi-line EDIT control (Memo1); its action list holds Ctrl+T
// (ActBig5GB), Ctrl+A (ActSelectAll) and Ctrl+R (ActRename), which the
// message loop offers every key-down to before the EDIT control sees it;
// dropped files are listed by name, and Ctrl+R gives them the names on the
// box's lines. Ctrl+T fills the text box once with the result and keeps the
// text from before it: Ctrl+Z right after one or more Ctrl+T gives back each
// earlier text in turn, until typing or a drop ends that chain; other
// Ctrl+Z are the text box's own. The text box's context menu is the
// window's: the editing entries, whose Undo is Ctrl+Z's, then the commands.
#pragma once

#include "app/rename_plan.h"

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
  // Gives each dropped item the name on its line of the box, once the user
  // has seen what changes and said OK; nothing without a drop.
  void ActRenameExecute();
  // Converts the contents of the dropped files (those under dropped folders
  // too) in place, once the user has said OK, and reports what came of it;
  // nothing without a drop. The menu's only: it has no shortcut.
  void ActConvertContentsExecute();
  void WMDropFiles(HDROP drop);
  // Lists the names of items given as paths, as a drop of them does: the
  // files named on the command line.
  void ListFiles(const std::vector<std::u16string>& paths);
  void WMDpiChanged(UINT dpi, const RECT& suggested);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  // The text box's own procedure, with its context menu replaced.
  static LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateMemo();
  void SetFormFont(UINT dpi);
  void SetIcons(UINT dpi);
  std::u16string MemoText() const;

  // Fills the text box with `text` in one transfer. The box's own undo and
  // its modified flag are cleared.
  void SetMemoText(const std::u16string& text);
  // Whether the texts from before the last Ctrl+T steps still lead to the
  // box's text: nothing has been typed, pasted or dropped since.
  bool UndoChainGoesOn() const;
  // Ctrl+Z while the chain goes on: gives back the text from before its
  // last Ctrl+T.
  void UndoConversion();
  // What Ctrl+Z does, and whether it would do anything: give back the text
  // from before the last Ctrl+T while the chain goes on, else the text
  // box's own undo.
  bool CanUndo() const;
  void Undo();
  // The text box's context menu at `where` (screen coordinates; -1, -1 from
  // the keyboard: at the caret), and the entry chosen in it run.
  void ShowMemoMenu(LPARAM where);

  HWND handle_ = nullptr;
  HWND Memo1 = nullptr;
  HFONT font_ = nullptr;
  HICON icons_[2] = {};  // small, big
  std::vector<std::u16string> undo_chain_;  // the text before each Ctrl+T, the last one last
  DroppedItems dropped_items_;               // the items of the last drop, which Ctrl+R renames
};

}  // namespace fanjian::win32
