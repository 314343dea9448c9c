#include "qt/action_list.h"

#include "app/form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>

namespace fanjian {
namespace {

// Letters and digits have the same codes as Windows' virtual keys.
bool HasVirtualKeyCode(int key) {
  return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

// A character key outside Latin-1: a letter of a Cyrillic, Greek or other
// non-Latin layout. Qt gives it only when the keyboard has no Latin layout
// to take the letter from.
bool IsNonLatinCharacter(int key) {
  return key > 0xFF && key < Qt::Key_Escape;
}

// The letter or digit at a key's position on a US layout, from the key code
// that X11 and Wayland report (the evdev code plus 8), or 0.
int UsLayoutKey(quint32 key_code) {
  static constexpr std::array<char, 59> kUsLayout = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,                          //  0-9
      '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0,   0,   0,   0,      // 10-23
      'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0,   0,   0,   0,      // 24-37
      'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0,   0,   0,   0,   0,      // 38-51
      'Z', 'X', 'C', 'V', 'B', 'N', 'M'};                                     // 52-58
  return key_code < kUsLayout.size() ? kUsLayout[key_code] : 0;
}

bool KeyCodesAreX11() {
  static const bool x11 = QGuiApplication::platformName() == u"xcb" ||
                          QGuiApplication::platformName().startsWith(u"wayland");
  return x11;
}

}  // namespace

int ShortCutOf(const QKeyEvent& event) {
  int key = event.key();
  // Windows gives the letter keys of every layout their virtual-key codes by
  // position: a non-Latin letter counts as the US layout's key in its place.
  if (IsNonLatinCharacter(key) && KeyCodesAreX11()) {
    key = UsLayoutKey(event.nativeScanCode());
  }
  if (!HasVirtualKeyCode(key)) return 0;
  int value = key;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) value |= form::kShift;
  if (modifiers & Qt::ControlModifier) value |= form::kCtrl;
  if (modifiers & Qt::AltModifier) value |= form::kAlt;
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

