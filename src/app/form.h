// The main window's facts, the same in both windows: its caption until the
// first drop, the outer frame it opens with, and its actions' shortcuts and
// menu entries.
#pragma once

#include <string_view>

namespace fanjian::form {

inline constexpr std::u16string_view kCaption = u"拖放文件获得文件名 Ctrl+T 繁转简-sabolin";

// The outer frame, title bar and borders included.
struct Frame {
  int left;
  int top;
  int width;
  int height;
};
inline constexpr Frame kFrame{511, 137, 448, 261};
// The client area at design time, which the text box fills: the size the
// window has until its frame is known.
inline constexpr int kClientWidth = 440;
inline constexpr int kClientHeight = 232;

// A shortcut's value: the key's virtual-key code (a letter's capital, a
// digit) plus one bit for each modifier held. A key press matches an action
// when its value equals the action's exactly.
inline constexpr int kShift = 0x2000;
inline constexpr int kCtrl = 0x4000;
inline constexpr int kAlt = 0x8000;

inline constexpr int kActBig5GBShortCut = kCtrl | 'T';
inline constexpr int kActSelectAllShortCut = kCtrl | 'A';
inline constexpr int kActRenameShortCut = kCtrl | 'R';

// The text box's context menu: after the editing entries, the window's
// commands, with their shortcuts beside them.
inline constexpr std::u16string_view kBig5GBMenuText = u"繁转简";
inline constexpr std::u16string_view kRenameMenuText = u"按框中的名字重命名";
// The conversion of the dropped files' contents in place, which has no shortcut.
inline constexpr std::u16string_view kConvertContentsMenuText = u"文件内容繁转简";

}  // namespace fanjian::form
