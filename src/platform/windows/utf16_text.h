// UTF-8 <-> UTF-16 at the Windows seam: the program's text is UTF-8, the
// system's is UTF-16. Invalid input (a stray UTF-8 byte, a lone surrogate)
// becomes U+FFFD instead of failing.
#pragma once

#include <string>
#include <string_view>

namespace fanjian::platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace fanjian::platform
