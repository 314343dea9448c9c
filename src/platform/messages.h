// The command-line programs' messages in the user's language. Every message
// a program prints passes through Translate, whose text is the English one
// until the program calls UseUserLanguage: fanjian-convert does at start,
// the windows never, so that their texts stay exactly as they are wherever
// the same words serve both. On Linux the catalogues are gettext's, in the
// install's share/locale; on Windows they are built in, and the user's UI
// language chooses one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for xgettext where it is defined, without translating it.
#define N_(text) text

namespace fanjian::platform {

// The catalogue's domain, and the name of its files (fanjian.mo).
inline constexpr char kMessageDomain[] = "fanjian";

// Takes the user's language for what Translate gives from now on:
// Simplified Chinese for zh_CN and zh_SG, Traditional for zh_TW, zh_HK and
// zh_MO, English otherwise.
void UseUserLanguage();

// `message` in the user's language, or `message` itself.
const char* Translate(const char* message);

// `pattern`, translated, with {1}, {2}... replaced by `values` in order:
// a translation may put them in another order.
std::string Format(const char* pattern, std::initializer_list<std::string_view> values);

// The form of `singular` or `plural` (English: `plural` unless `count` is 1)
// that the user's language takes for `count`, as Format fills it in.
std::string FormatPlural(const char* singular, const char* plural, unsigned long count,
                         std::initializer_list<std::string_view> values);

// `singular` or `plural` in the user's language, for `count` (gettext's
// plural forms; the Chinese catalogues have one form).
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count);

}  // namespace fanjian::platform
