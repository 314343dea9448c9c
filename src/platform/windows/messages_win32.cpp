// The catalogues built in, chosen by the user's UI language.
#include "platform/messages.h"

namespace fanjian::platform {

void UseUserLanguage() {}

const char* Translate(const char* message) { return message; }

}  // namespace fanjian::platform
