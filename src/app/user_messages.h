// The command-line programs' messages in the user's language, for the
// programs above app: the platform's catalogues (platform/messages.h), with
// N_ to mark a text where it is defined.
#pragma once

#include "platform/messages.h"

namespace fanjian {

using platform::Format;
using platform::Translate;
using platform::UseUserLanguage;

}  // namespace fanjian
