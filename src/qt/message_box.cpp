/*
 * Builds and runs one modal message box, placing it by hand before it is shown.
 */
#include "qt/message_box.h"

#include <QGuiApplication>
#include <QScreen>

namespace fanjian {

QMessageBox::StandardButton RunMessageBox(QWidget* owner, const QString& caption, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton default_button) {
  QMessageBox box(icon, caption, text, buttons, owner);
  // Keeps text such as "<b>" as typed; Qt would otherwise guess whether it is markup.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(default_button);
  if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  // The size must be settled first, as the centring below reckons with the frame.
  box.adjustSize();
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace fanjian
