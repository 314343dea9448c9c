// The text box's context menu of fanjian.exe, seen from inside the process
// while it is open: its entries in the user's language, which of them are
// enabled, where it opens, and that its entries do what they say. Runs under
// zh_CN, zh_TW and en_US.
#include "win32/Unit1.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace fanjian::win32 {
namespace {

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The one window of the process (its class is registered once), shown.
TForm1& Form() {
  static TForm1 form(::GetModuleHandleW(nullptr));
  static const bool shown = (form.Show(SW_SHOW), true);
  (void)shown;
  return form;
}

HWND MemoOf(const TForm1& form) { return ::FindWindowExW(form.Handle(), nullptr, L"EDIT", nullptr); }

// What the open menu showed: each entry's text ("-" for a separator), with
// " (off)" after a disabled one, and its frame on the screen.
struct SeenMenu {
  std::vector<std::wstring> entries;
  RECT frame{};
};

SeenMenu seen_menu;
WPARAM menu_key = 0;  // the character pressed in the menu; 0 closes it

void CALLBACK ReadMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = ::FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !::IsWindowVisible(popup)) return;
  ::KillTimer(nullptr, timer);
  auto* menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; menu != nullptr && i < ::GetMenuItemCount(menu); ++i) {
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      seen_menu.entries.push_back(L"-");
      continue;
    }
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    seen_menu.entries.push_back(std::wstring(text) + ((state & (MF_GRAYED | MF_DISABLED)) ? L" (off)" : L""));
  }
  ::GetWindowRect(popup, &seen_menu.frame);
  if (menu_key != 0) {
    ::PostMessageW(popup, WM_CHAR, menu_key, 0);
  } else {
    ::EndMenu();
  }
}

// Opens the menu as WM_CONTEXTMENU does (at `where`, or from the keyboard
// at -1, -1), reads it, and presses `key` in it or closes it.
SeenMenu UseMenu(LPARAM where, WPARAM key = 0) {
  seen_menu = {};
  menu_key = key;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ReadMenu);
  HWND memo = MemoOf(Form());
  ::SendMessageW(memo, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo), where);
  ::KillTimer(nullptr, timer);
  return seen_menu;
}

// The editing entries in the user's UI language, as the catalogues give them.
struct EditTexts {
  std::wstring undo, cut, copy, paste, del, select_all;
};
EditTexts ExpectedTexts() {
  const LANGID language = ::GetUserDefaultUILanguage();
  if (PRIMARYLANGID(language) == LANG_CHINESE) {
    if (SUBLANGID(language) == SUBLANG_CHINESE_TRADITIONAL || SUBLANGID(language) == SUBLANG_CHINESE_HONGKONG) {
      return {L"復原(&U)", L"剪下(&T)", L"複製(&C)", L"貼上(&P)", L"刪除(&D)", L"全選(&A)"};
    }
    return {L"撤消(&U)", L"剪切(&T)", L"复制(&C)", L"粘贴(&P)", L"删除(&D)", L"全选(&A)"};
  }
  return {L"&Undo", L"Cu&t", L"&Copy", L"&Paste", L"&Delete", L"Select &All"};
}

std::wstring Off(const std::wstring& text) { return text + L" (off)"; }

void EmptyClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

void Type(HWND memo, const std::wstring& text) {
  for (wchar_t c : text) ::SendMessageW(memo, WM_CHAR, c, 0);
}

TEST(MemoMenu, EditingEntriesThenTheCommandsEnabledAsTheyWouldWork) {
  const EditTexts t = ExpectedTexts();
  HWND memo = MemoOf(Form());
  ::SetFocus(memo);
  EmptyClipboard();

  // An empty box, nothing dropped: nothing to undo, cut, paste or select.
  std::vector<std::wstring> expected = {Off(t.undo), L"-",         Off(t.cut), Off(t.copy), Off(t.paste),
                                        Off(t.del),  L"-",         Off(t.select_all),       L"-",
                                        L"繁转简\tCtrl+T"};
  EXPECT_EQ(UseMenu(MAKELPARAM(600, 200)).entries, expected);

  // Typed text can be undone and selected; selected, it can be cut.
  Type(memo, L"ab");
  ::SendMessageW(memo, EM_SETSEL, 0, -1);
  expected = {t.undo, L"-", t.cut, t.copy, Off(t.paste), t.del, L"-", Off(t.select_all), L"-", L"繁转简\tCtrl+T"};
  EXPECT_EQ(UseMenu(MAKELPARAM(600, 200)).entries, expected);
  // Its Copy copies, and Paste is then there.
  UseMenu(MAKELPARAM(600, 200), L'c');
  ::SendMessageW(memo, EM_SETSEL, 2, 2);
  expected = {t.undo, L"-", Off(t.cut), Off(t.copy), t.paste, Off(t.del), L"-", t.select_all, L"-", L"繁转简\tCtrl+T"};
  EXPECT_EQ(UseMenu(MAKELPARAM(600, 200)).entries, expected);
  // Its Undo takes the typing back, as Ctrl+Z would.
  UseMenu(MAKELPARAM(600, 200), L'u');
  EXPECT_EQ(WindowText(memo), L"");

  // After a drop: the rename and the conversion of the files' contents
  // (which has no shortcut) too, and the drop itself is no undo.
  Form().ListFiles({u"C:\\files\\a.txt"});
  const SeenMenu dropped = UseMenu(MAKELPARAM(600, 200));
  ASSERT_EQ(dropped.entries.size(), 12u);
  EXPECT_EQ(dropped.entries[0], Off(t.undo));
  EXPECT_EQ(dropped.entries[9], L"繁转简\tCtrl+T");
  EXPECT_EQ(dropped.entries[10], L"按框中的名字重命名\tCtrl+R");
  EXPECT_EQ(dropped.entries[11], L"文件内容繁转简");
  EXPECT_EQ(dropped.frame.left, 600);
  EXPECT_EQ(dropped.frame.top, 200);

  // Its Select All selects all.
  UseMenu(MAKELPARAM(600, 200), L'a');
  DWORD start = 1, end = 0;
  ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(::GetWindowTextLengthW(memo)));
}

// From the keyboard (Shift+F10, the menu key: -1, -1), the menu opens just
// below the caret.
TEST(MemoMenu, FromTheKeyboardItOpensAtTheCaret) {
  HWND memo = MemoOf(Form());
  ::SetFocus(memo);
  ::SetWindowTextW(memo, L"line one\r\nline two");
  ::SendMessageW(memo, EM_SETSEL, 13, 13);
  POINT caret{};
  ::GetCaretPos(&caret);
  ::ClientToScreen(memo, &caret);
  const SeenMenu seen = UseMenu(MAKELPARAM(-1, -1));
  ASSERT_FALSE(seen.entries.empty());
  EXPECT_EQ(seen.frame.left, caret.x);
  EXPECT_GT(seen.frame.top, caret.y);
  EXPECT_LT(seen.frame.top, caret.y + 40);
}

}  // namespace
}  // namespace fanjian::win32
