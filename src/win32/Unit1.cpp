#include "win32/Unit1.h"

#include "app/conversion_command.h"
#include "app/drop_conversion.h"
#include "app/dropped_path.h"
#include "app/edit_menu.h"
#include "app/form.h"
#include "app/rename_plan.h"
#include "win32/application.h"
#include "win32/form_font.h"

#include <windowsx.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fanjian::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// WM_GETDPISCALEDSIZE (Windows 10 1703), which the headers give only to
// programs built for that Windows and later.
constexpr UINT kGetDpiScaledSize = 0x02E4;
struct Action {
  int shortcut;
  void (TForm1::*execute)();
};
constexpr Action kActionList1[] = {
    {form::kActBig5GBShortCut, &TForm1::ActBig5GBExecute},
    {form::kActSelectAllShortCut, &TForm1::ActSelectAllExecute},
    {form::kActRenameShortCut, &TForm1::ActRenameExecute},
};

// The EDIT control's own window procedure, which the text box's passes on to.
WNDPROC edit_procedure = nullptr;

// The context menu's entries.
enum MenuCommand : UINT {
  kMenuUndo = 1,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuDelete,
  kMenuSelectAll,
  kMenuBig5GB,
  kMenuRename,
  kMenuConvertContents,
};

// A command's menu entry: its text, a tab, and its shortcut ("繁转简\tCtrl+T").
std::u16string CommandEntry(std::u16string_view text, int shortcut) {
  return std::u16string(text) + u"\tCtrl+" + static_cast<char16_t>(shortcut & 0xFF);
}

// The text box's own undo key, which the window takes while the texts from
// before Ctrl+T steps can be given back.
constexpr int kUndoShortCut = form::kCtrl | 'Z';

int ShortCutOf(WPARAM key) {
  int value = static_cast<int>(key & 0xFF);
  if (::GetKeyState(VK_SHIFT) < 0) value |= form::kShift;
  if (::GetKeyState(VK_CONTROL) < 0) value |= form::kCtrl;
  if (::GetKeyState(VK_MENU) < 0) value |= form::kAlt;
  return value;
}

// The wait cursor while a command works; the one before it afterwards.
class BusyCursor {
 public:
  BusyCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { ::SetCursor(previous_); }

 private:
  HCURSOR previous_;
};

// A size of the form, which was laid out at 96 pixels per inch, at `dpi`:
// scaled as its toolkit scales a form.
int Scaled(int pixels, UINT dpi, UINT from_dpi = 96) {
  return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(from_dpi));
}

// What the text box's face must draw besides the user's text and the
// caption: the characters of the messages.
constexpr std::u16string_view kMessageText = u" 文件不存在！，。：“”（）0123456789";

}  // namespace

TForm1::TForm1(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  if (!::RegisterClassExW(&window_class)) throw std::runtime_error("Cannot register the window class");

  const std::u16string caption(form::kCaption);
  ::CreateWindowExW(0, kClassName, WideChars(caption), WS_OVERLAPPEDWINDOW, form::kFrame.left, form::kFrame.top,
                    form::kFrame.width, form::kFrame.height, nullptr, nullptr, instance, this);
  if (handle_ == nullptr) throw std::runtime_error("Cannot create the window");
  // The outer size of 448 x 261 is the one at 96 pixels per inch; the place
  // stays where it is.
  const UINT dpi = WindowDpi(handle_);
  if (dpi != 96) {
    ::SetWindowPos(handle_, nullptr, form::kFrame.left, form::kFrame.top, Scaled(form::kFrame.width, dpi),
                   Scaled(form::kFrame.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetIcons(dpi);
  RunHandler(handle_, [this] { FormCreate(); });
}

TForm1::~TForm1() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  if (font_ != nullptr) ::DeleteObject(font_);
  for (HICON icon : icons_) {
    if (icon != nullptr) ::DestroyIcon(icon);
  }
}

// The text box's font for the monitor's pixels per inch: 11 pixels at 96.
void TForm1::SetFormFont(UINT dpi) {
  const std::u16string shown = std::u16string(form::kCaption) + std::u16string(kMessageText);
  HFONT font = CreateFormFont(dpi, std::wstring(shown.begin(), shown.end()));
  if (font == nullptr) return;  // the one there stays
  ::SendMessageW(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = font;
}

// The title bar's and the task bar's icons at the monitor's sizes, each
// drawn from the icon's own image of that size.
void TForm1::SetIcons(UINT dpi) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
  const int sizes[2][2] = {{MetricForDpi(SM_CXSMICON, dpi), MetricForDpi(SM_CYSMICON, dpi)},
                           {MetricForDpi(SM_CXICON, dpi), MetricForDpi(SM_CYICON, dpi)}};
  const WPARAM kinds[2] = {ICON_SMALL, ICON_BIG};
  for (int i = 0; i < 2; ++i) {
    HICON icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, sizes[i][0],
                                                 sizes[i][1], LR_DEFAULTCOLOR));
    if (icon == nullptr) continue;
    ::SendMessageW(handle_, WM_SETICON, kinds[i], reinterpret_cast<LPARAM>(icon));
    if (icons_[i] != nullptr) ::DestroyIcon(icons_[i]);
    icons_[i] = icon;
  }
}

// Moved to a monitor of other pixels per inch: the font and the icons
// follow it, and the window takes the place and the size that the system
// suggests (its own size scaled, WM_GETDPISCALEDSIZE).
void TForm1::WMDpiChanged(UINT dpi, const RECT& suggested) {
  SetFormFont(dpi);
  SetIcons(dpi);
  ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Show(int show_command) {
  ::ShowWindow(handle_, show_command);
  ::UpdateWindow(handle_);
}

void TForm1::FormCreate() {
  ::SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::DragAcceptFiles(handle_, TRUE);
}

void TForm1::FormDestroy() { ::DragAcceptFiles(handle_, FALSE); }

// The form's text box: the whole client area, a vertical scroll
// bar, word wrap, Enter types a line break, no length limit.
void TForm1::CreateMemo() {
  Memo1 = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0,
                            0, 0, 0, handle_, nullptr, reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(handle_, GWLP_HINSTANCE)),
                            nullptr);
  if (Memo1 == nullptr) throw std::runtime_error("Cannot create the text box");
  edit_procedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(Memo1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::MemoProc)));
  ::SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);  // the default is 30,000 characters
  SetFormFont(WindowDpi(handle_));
}

std::u16string TForm1::MemoText() const {
  const int length = ::GetWindowTextLengthW(Memo1);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(Memo1, reinterpret_cast<wchar_t*>(text.data()), length + 1)));
  return text;
}

bool TForm1::IsShortCut(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  if (message.hwnd != handle_ && !::IsChild(handle_, message.hwnd)) return false;
  if (!::IsWindowEnabled(handle_)) return false;  // a message box is open
  const int shortcut = ShortCutOf(message.wParam);
  if (shortcut == kUndoShortCut) {
    if (!UndoChainGoesOn()) {
      undo_chain_.clear();
      return false;  // the text box's own
    }
    RunHandler(handle_, [this] { Undo(); });
    return true;
  }
  for (const Action& action : kActionList1) {
    if (action.shortcut == shortcut) {
      RunHandler(handle_, [&] { (this->*action.execute)(); });
      return true;
    }
  }
  // Tab moves the focus and is never typed: the text box is the only stop.
  if ((shortcut & ~form::kShift) == VK_TAB) {
    ::SetFocus(Memo1);
    return true;
  }
  return false;
}

void TForm1::ActSelectAllExecute() { ::SendMessageW(Memo1, EM_SETSEL, 0, -1); }

void TForm1::ActBig5GBExecute() {
  CommandResult result;
  std::u16string text;
  {
    BusyCursor busy;
    text = MemoText();
    result = RunConversionCommand(ExecutableFolder(), text);
  }
  if (result.missing_table_message) {
    ShowMessage(handle_, MissingTableBoxText(*result.missing_table_message));
    return;
  }
  if (!result.changed) return;  // caret, selection and undo stay
  // One transfer into the box (an undoable replacement of the whole text
  // costs the EDIT control half as much again, and its undo as much once
  // more); the text from before is kept for the Ctrl+Z that may follow.
  BusyCursor busy;
  if (!UndoChainGoesOn()) undo_chain_.clear();
  undo_chain_.push_back(std::move(text));
  SetMemoText(result.text);
}

bool TForm1::UndoChainGoesOn() const {
  return !undo_chain_.empty() && ::SendMessageW(Memo1, EM_GETMODIFY, 0, 0) == 0;
}

void TForm1::UndoConversion() {
  BusyCursor busy;
  const std::u16string before = std::move(undo_chain_.back());
  undo_chain_.pop_back();
  SetMemoText(before);
}

bool TForm1::CanUndo() const {
  return UndoChainGoesOn() || ::SendMessageW(Memo1, EM_CANUNDO, 0, 0) != 0;
}

void TForm1::Undo() {
  if (UndoChainGoesOn()) {
    UndoConversion();
    return;
  }
  undo_chain_.clear();
  ::SendMessageW(Memo1, EM_UNDO, 0, 0);
}

void TForm1::ActRenameExecute() {
  if (dropped_items_.empty()) return;
  const RenamePlan plan = dropped_items_.Plan(MemoText());
  if (!plan.refusal.empty()) {
    ShowMessage(handle_, plan.refusal);
    return;
  }
  if (!AskOkCancel(handle_, kRenameCaption, ConfirmationText(plan))) return;
  const std::u16string failures = dropped_items_.CarryOut(plan);
  if (!failures.empty()) ShowMessage(handle_, failures);
}

void TForm1::ActConvertContentsExecute() {
  if (dropped_items_.empty()) return;
  std::optional<DropConversion> conversion;
  {
    BusyCursor busy;
    conversion.emplace(dropped_items_.paths());
  }
  if (conversion->FileCount() == 0) {
    ShowMessage(handle_, kNoDroppedFilesText);
    return;
  }
  if (!AskOkCancel(handle_, kDropConversionCaption, conversion->Question())) return;
  DropConversionResult result;
  {
    BusyCursor busy;
    result = conversion->Convert(ExecutableFolder());
  }
  if (result.missing_table_message) {
    ShowMessage(handle_, MissingTableBoxText(*result.missing_table_message));
    return;
  }
  ShowMessage(handle_, result.report);  // the box's text stays: no name changed
}

void TForm1::ShowMemoMenu(LPARAM where) {
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: below the caret, as the EDIT control's own.
    ::GetCaretPos(&at);
    TEXTMETRICW metrics{};
    HDC dc = ::GetDC(Memo1);
    HGDIOBJ previous = ::SelectObject(dc, font_);
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(Memo1, dc);
    at.y += metrics.tmHeight;
    ::ClientToScreen(Memo1, &at);
  }
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Memo1, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool selected = start != end;
  const auto length = static_cast<DWORD>(::GetWindowTextLengthW(Memo1));
  const auto entry = [](bool enabled) -> UINT { return MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED); };
  const auto text = [](const std::u16string& shown) { return reinterpret_cast<const wchar_t*>(shown.c_str()); };

  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  const std::u16string texts[] = {EditMenuText(EditEntry::kUndo),   EditMenuText(EditEntry::kCut),
                                  EditMenuText(EditEntry::kCopy),   EditMenuText(EditEntry::kPaste),
                                  EditMenuText(EditEntry::kDelete), EditMenuText(EditEntry::kSelectAll),
                                  CommandEntry(form::kBig5GBMenuText, form::kActBig5GBShortCut),
                                  CommandEntry(form::kRenameMenuText, form::kActRenameShortCut),
                                  std::u16string(form::kConvertContentsMenuText)};
  ::AppendMenuW(menu, entry(CanUndo()), kMenuUndo, text(texts[0]));
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, entry(selected), kMenuCut, text(texts[1]));
  ::AppendMenuW(menu, entry(selected), kMenuCopy, text(texts[2]));
  ::AppendMenuW(menu, entry(::IsClipboardFormatAvailable(CF_UNICODETEXT) != 0), kMenuPaste, text(texts[3]));
  ::AppendMenuW(menu, entry(selected), kMenuDelete, text(texts[4]));
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, entry(length > 0 && (start != 0 || end != length)), kMenuSelectAll, text(texts[5]));
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, kMenuBig5GB, text(texts[6]));
  if (!dropped_items_.empty()) {
    ::AppendMenuW(menu, MF_STRING, kMenuRename, text(texts[7]));
    // The drop's further commands come here, after the rename.
    ::AppendMenuW(menu, MF_STRING, kMenuConvertContents, text(texts[8]));
  }
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, handle_, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case kMenuUndo: Undo(); break;
    case kMenuCut: ::SendMessageW(Memo1, WM_CUT, 0, 0); break;
    case kMenuCopy: ::SendMessageW(Memo1, WM_COPY, 0, 0); break;
    case kMenuPaste: ::SendMessageW(Memo1, WM_PASTE, 0, 0); break;
    case kMenuDelete: ::SendMessageW(Memo1, WM_CLEAR, 0, 0); break;
    case kMenuSelectAll: ActSelectAllExecute(); break;
    case kMenuBig5GB: ActBig5GBExecute(); break;
    case kMenuRename: ActRenameExecute(); break;
    case kMenuConvertContents: ActConvertContentsExecute(); break;
    default: break;  // closed without a choice
  }
}

LRESULT CALLBACK TForm1::MemoProc(HWND memo, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_CONTEXTMENU) {
    if (auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(::GetParent(memo), GWLP_USERDATA))) {
      RunHandler(form->handle_, [&] { form->ShowMemoMenu(l); });
      return 0;
    }
  }
  return ::CallWindowProcW(edit_procedure, memo, message, w, l);
}

void TForm1::SetMemoText(const std::u16string& text) {
  // The caret and the view go to the start first: Wine's EDIT control takes
  // half as long again to replace a large text seen from its end. The text
  // then keeps them there (putting them back at the end would cost as much).
  ::SendMessageW(Memo1, EM_SETSEL, 0, 0);
  ::SendMessageW(Memo1, EM_LINESCROLL, 0, -::SendMessageW(Memo1, EM_GETFIRSTVISIBLELINE, 0, 0));
  ::SetWindowTextW(Memo1, WideChars(text));
}

void TForm1::WMDropFiles(HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { ::DragFinish(drop); }
  } finish{drop};
  undo_chain_.clear();
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::u16string> paths;
  std::vector<wchar_t> path;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    path.assign(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, path.data(), length + 1);
    paths.emplace_back(reinterpret_cast<const char16_t*>(path.data()), got);
  }
  ListFiles(paths);
}

void TForm1::ListFiles(const std::vector<std::u16string>& paths) {
  ::SetWindowTextW(Memo1, L"");
  DropListing listing;
  std::vector<std::filesystem::path> items;
  items.reserve(paths.size());
  for (const std::u16string& path : paths) {
    listing.Add(DroppedItemName(path));
    items.emplace_back(std::wstring(path.begin(), path.end()));
  }
  dropped_items_ = DroppedItems(std::move(items));
  ::SetWindowTextW(handle_, WideChars(listing.Caption()));
  ::SetWindowTextW(Memo1, WideChars(listing.Text()));
  // As if each name had been appended: the caret after the last one.
  const auto end = static_cast<WPARAM>(listing.Text().size());
  ::SendMessageW(Memo1, EM_SETSEL, end, static_cast<LPARAM>(end));
  ::SendMessageW(Memo1, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    form->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, w, l);
  // No exception leaves a handler: it shows in the error box and the loop
  // goes on.
  LRESULT result = 0;
  RunHandler(window, [&] { result = form->Handle(message, w, l); });
  return result;
}

LRESULT TForm1::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CREATE:
      CreateMemo();
      return 0;
    case WM_SIZE:
      ::MoveWindow(Memo1, 0, 0, LOWORD(l), HIWORD(l), TRUE);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE && !HIWORD(w)) ::SetFocus(Memo1);
      return 0;
    case WM_SETFOCUS:
      ::SetFocus(Memo1);
      return 0;
    case WM_DROPFILES: {
      const LRESULT result = ::DefWindowProcW(handle_, message, w, l);
      WMDropFiles(reinterpret_cast<HDROP>(w));
      return result;
    }
    case WM_DPICHANGED:
      WMDpiChanged(LOWORD(w), *reinterpret_cast<const RECT*>(l));
      return 0;
    case kGetDpiScaledSize: {
      // While it moves to a monitor of other pixels per inch, the system
      // asks what size to give it: the one it has, scaled (448 x 261 at 96
      // is 896 x 522 at 192).
      RECT frame{};
      ::GetWindowRect(handle_, &frame);
      const UINT dpi = WindowDpi(handle_);
      const UINT new_dpi = static_cast<UINT>(w);
      *reinterpret_cast<SIZE*>(l) = {Scaled(frame.right - frame.left, new_dpi, dpi),
                                     Scaled(frame.bottom - frame.top, new_dpi, dpi)};
      return TRUE;
    }
    case WM_DESTROY:
      FormDestroy();
      ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(handle_, message, w, l);
  }
}

}  // namespace fanjian::win32
