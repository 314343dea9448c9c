// gettext's catalogues, from the install's own share/locale beside its bin
// folder, so that an install under any prefix (and the build tree) finds its
// own.
#include "platform/file_system.h"
#include "platform/messages.h"

#include <clocale>
#include <exception>
#include <libintl.h>

namespace fanjian::platform {
namespace {

bool in_user_language = false;

}  // namespace

void UseUserLanguage() {
  // Only the messages' category: the program's reading and writing of
  // text never depend on the locale. The catalogues give UTF-8 whatever
  // the locale's character set, as the program writes UTF-8.
  std::setlocale(LC_MESSAGES, "");
  Path folder;
  try {
    folder = (ExecutableDirectory() / FANJIAN_DATA_FROM_BIN / "locale").lexically_normal();
  } catch (const std::exception&) {
    return;  // no catalogue without the program's folder: English
  }
  ::bindtextdomain(kMessageDomain, folder.c_str());
  ::bind_textdomain_codeset(kMessageDomain, "UTF-8");
  // The system's reasons (strerror) come from the C library's catalogue,
  // in UTF-8 too: in the C character set they would be question marks.
  ::bind_textdomain_codeset("libc", "UTF-8");
  in_user_language = true;
}

const char* Translate(const char* message) {
  return in_user_language ? ::dgettext(kMessageDomain, message) : message;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
  if (in_user_language) return ::dngettext(kMessageDomain, singular, plural, count);
  return count == 1 ? singular : plural;
}

}  // namespace fanjian::platform
