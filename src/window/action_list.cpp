#include "window/action_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace fanjian {

int ShortCutOf(const QKeyEvent& event) {
  const int key = event.key();
  // Letters and digits have the same codes as Windows' virtual keys.
  const bool has_code = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
  if (!has_code) return 0;
  int value = key;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) value |= kShiftFlag;
  if (modifiers & Qt::ControlModifier) value |= kCtrlFlag;
  if (modifiers & Qt::AltModifier) value |= kAltFlag;
  return value;
}

TActionList::TActionList(QWidget* window) : QObject(window), window_(window) {
  // The application sees each event before the widget it is meant for.
  qApp->installEventFilter(this);
}

void TActionList::add(QAction* action) {
  actions_.append(action);
}

bool TActionList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window_ || !window_->isEnabled()) return false;
  if (QApplication::activeModalWidget() != nullptr) return false;

  const int shortcut = ShortCutOf(*static_cast<QKeyEvent*>(event));
  if (shortcut == 0) return false;
  for (QAction* action : actions_) {
    if (action->property("ShortCut").toInt() == shortcut) {
      // The override is accepted so that no shortcut of Qt's takes the key;
      // the action runs on the key press itself.
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace fanjian

