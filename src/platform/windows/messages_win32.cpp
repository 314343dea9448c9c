// The catalogues built in, chosen by the user's UI language, as Windows'
// own programs choose theirs.
#include "platform/messages.h"
#include "platform/windows/catalogue.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace fanjian::platform {
namespace {

const Catalogue* chosen = nullptr;

const Catalogue* CatalogueOf(LANGID language) {
  if (PRIMARYLANGID(language) != LANG_CHINESE) return nullptr;
  switch (SUBLANGID(language)) {
    case SUBLANG_CHINESE_TRADITIONAL:  // Taiwan, and zh-Hant (0x7C04) alike
    case SUBLANG_CHINESE_HONGKONG:
    case SUBLANG_CHINESE_MACAU:
    case 0x1F:
      return &kTraditional;
    default:  // mainland China, Singapore, zh-Hans
      return &kSimplified;
  }
}

}  // namespace

void UseUserLanguage() { chosen = CatalogueOf(::GetUserDefaultUILanguage()); }

const char* Translate(const char* message) {
  if (chosen == nullptr) return message;
  const CatalogueEntry* const end = chosen->entries + chosen->size;
  const auto before = [](const CatalogueEntry& entry, const char* text) { return std::strcmp(entry.message, text) < 0; };
  const CatalogueEntry* const found = std::lower_bound(chosen->entries, end, message, before);
  return found != end && std::strcmp(found->message, message) == 0 ? found->translation : message;
}

// The built-in catalogues are Chinese, of one form, kept under the singular.
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
  const char* const translated = Translate(singular);
  if (translated != singular) return translated;
  return count == 1 ? singular : plural;
}

}  // namespace fanjian::platform
