#include "app/window_texts.h"

#include "text/utf8.h"

#include <exception>
#include <new>

namespace fanjian {

std::u16string TitleFromExecutable(std::u16string_view path, std::u16string_view separators,
                                   void (*lower_case)(std::u16string& text)) {
  const std::size_t slash = path.find_last_of(separators);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find(u'.'));
  // A name such as ".tool" is empty once cut, and substr(1) would throw on it.
  if (name.empty()) return {};
  std::u16string rest(name.substr(1));
  lower_case(rest);
  return std::u16string(name.substr(0, 1)) + rest;
}

std::u16string TextFromUtf8(std::string_view utf8) {
  std::u16string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    std::size_t bad = 0;
    const bool valid = IsValidUtf8(utf8, bad);
    Utf8Decoder decoder;  // what comes before `bad` is whole and valid
    decoder.Feed(utf8.substr(0, valid ? utf8.size() : bad), text);
    if (valid) break;
    text += u'\uFFFD';
    utf8.remove_prefix(bad + 1);
  }
  return text;
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrowing with no exception in flight ends the program through std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

namespace {

// The marks that end a sentence or a clause of Chinese text: ideographic,
// full-width, half-width, small and vertical forms, the double marks and
// the ellipses. A '.' after one of them reads as a stray dot.
constexpr std::u16string_view kTerminalPunctuation =
    u"\u3001\u3002\uFF01\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF61\uFF64"
    u"\uFE10\uFE11\uFE12\uFE13\uFE14\uFE15\uFE16\uFE50\uFE51\uFE52\uFE54\uFE55\uFE56\uFE57"
    u"\u203C\u2047\u2048\u2049\u2026\u22EF";

}  // namespace

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  if (!text.empty() && text.back() > u'.' && kTerminalPunctuation.find(text.back()) == std::u16string_view::npos) {
    text += u'.';
  }
  return text;
}

}  // namespace fanjian
