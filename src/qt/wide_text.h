// Qt's text and the engine's wide text are both UTF-16: views across, no copy
// where none is needed.
#pragma once

#include <QString>

#include <string_view>

namespace fanjian {

inline std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QString FromWide(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace fanjian
