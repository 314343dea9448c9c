/*
 * Looks each message up in the user's language first and fills its numbered places afterwards, so
 * a translation can move or repeat a value.
 */
#include "platform/messages.h"

#include <vector>

namespace fanjian::platform {

namespace {

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> shown(values);
  std::string result;
  // Goes through the pattern once and never scans what it inserted, so a file name holding {1} is
  // shown as it is. With two values {2} gives the second, while {3} stays in the text.
  for (std::size_t at = 0; at < text.size(); ++at) {
    // {N} with one digit that names a value; anything else is text.
    if (text[at] == '{' && at + 2 < text.size() && text[at + 2] == '}' && text[at + 1] >= '1' &&
        static_cast<std::size_t>(text[at + 1] - '1') < shown.size()) {
      result += shown[static_cast<std::size_t>(text[at + 1] - '1')];
      at += 2;
      continue;
    }
    result += text[at];
  }
  return result;
}

}  // namespace

std::string Format(const char* pattern, std::initializer_list<std::string_view> values) {
  return Fill(Translate(pattern), values);
}

std::string FormatPlural(const char* singular, const char* plural, unsigned long count,
                         std::initializer_list<std::string_view> values) {
  return Fill(TranslatePlural(singular, plural, count), values);
}

}  // namespace fanjian::platform
