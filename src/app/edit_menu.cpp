/*
 * Picks the English text for an entry and returns its translation as UTF-16.
 */
#include "app/edit_menu.h"

#include "app/window_texts.h"
#include "platform/messages.h"

namespace fanjian {

std::u16string EditMenuText(EditEntry entry) {
  const char* text = "";
  switch (entry) {
    // These literals stay untranslated while the switch runs; the one lookup after it translates
    // whichever was chosen.
    case EditEntry::kUndo: text = N_("&Undo"); break;
    case EditEntry::kCut: text = N_("Cu&t"); break;
    case EditEntry::kCopy: text = N_("&Copy"); break;
    case EditEntry::kPaste: text = N_("&Paste"); break;
    case EditEntry::kDelete: text = N_("&Delete"); break;
    case EditEntry::kSelectAll: text = N_("Select &All"); break;
  }
  return TextFromUtf8(platform::TranslateToUserLanguage(text));
}

}  // namespace fanjian
