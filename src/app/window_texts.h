// Texts that both windows derive the same way: the application title, which
// captions every message box, and the error box's text.
#pragma once

#include <string>
#include <string_view>

namespace fanjian {

// The title from the executable's path: the part after the last of
// `separators`, cut before its first '.', every character after the first
// lower-cased by `lower_case` (the host's own casing): "TOOL.EXE" gives "Tool".
std::u16string TitleFromExecutable(std::u16string_view path, std::u16string_view separators,
                                   void (*lower_case)(std::u16string& text));

// The error box's text: one '.' is appended when the message is not empty and
// its last character sorts after '.' and is no Chinese terminal punctuation
// (。！？，：；、…, in their full-width, small and vertical forms too).
std::u16string ErrorBoxText(std::u16string_view message);

// UTF-8 text (a message, the system's reason) as the windows show it: each
// byte that is no part of valid UTF-8 becomes U+FFFD.
std::u16string TextFromUtf8(std::string_view utf8);

// The message of the exception being handled, as UTF-8: "Out of memory" for
// std::bad_alloc, what() of any other std::exception, "Unknown error" for
// anything else. Call it from a catch block.
std::string CurrentExceptionMessage();

}  // namespace fanjian
