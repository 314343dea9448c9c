// ConvertText: the form's conversion as ANSI text, on the one walk
// (walk.h). The programs convert with UnicodeConverter, which keeps every
// character the table does not replace; ConvertText is kept as the exact
// ANSI contract of the form's conversion, which the tests and the fuzz
// target of the conversion hold both converters to.
#pragma once

#include "text/code_page.h"
#include "engine/hashed_string_list.h"

#include <string_view>

namespace fanjian {

// The converted text as ANSI text: the stored value of each match (its
// characters' GBK forms, for a table read from UTF-8 or UTF-16) and the
// ANSI form of every other character.
AnsiString ConvertText(std::u16string_view text, const THashedStringList& table);

}  // namespace fanjian
