/*
 * Builds a message box on the stack, centres it and blocks until it is closed.
 */
#include "qt/message_box.h"

#include "qt/application.h"

#include <QGuiApplication>
#include <QScreen>

namespace fanjian {

void RunMessageBox(QMessageBox::Icon icon, const QString& text) {
  Application* app = Application::instance();
  QWidget* owner = app->mainWindow();
  QMessageBox box(icon, app->title(), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  // Sizes the box before it is shown; the centring below works from that size.
  box.adjustSize();
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
  box.exec();
}

}  // namespace fanjian
