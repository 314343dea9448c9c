/*
 * Derives window captions and error texts by plain string work, leaving letter casing to the
 * caller's function.
 */
#include "app/window_texts.h"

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

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  // Compares code units: "failed" gains a '.', "failed!" does not.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

}  // namespace fanjian
