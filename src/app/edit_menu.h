// The editing entries of a text box's context menu, in the user's language
// as the system's own menus show them: fanjian.exe draws its menu itself
// (the Qt window's come from Qt's translations).
#pragma once

#include <string>

namespace fanjian {

enum class EditEntry { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };

// The entry's text with its access key after '&' ("&Undo"; "撤消(&U)" in
// Simplified Chinese).
std::u16string EditMenuText(EditEntry entry);

}  // namespace fanjian
