#include "qt/desktop_identity.h"

#include <QApplication>
#include <QIcon>

namespace fanjian {

void SetDesktopIdentity() {
  QGuiApplication::setDesktopFileName(QStringLiteral(FANJIAN_APP_ID));  // its desktop entry, and Wayland's app id
  // The icon's sizes are built in (made from fanjian.svg at build time, the
  // list in CMakeLists.txt), so that it shows before the program is
  // installed and without an SVG plugin.
  QIcon icon;
  for (int size : {FANJIAN_WINDOW_ICON_SIZES}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

}  // namespace fanjian
