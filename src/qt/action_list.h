// Window-wide keyboard commands.
//
// Every key press meant for the window, whichever of its widgets has the
// focus, is offered to the list before the widget sees it. The key becomes a
// shortcut value (the key code, plus 0x2000 for Shift, 0x4000 for Ctrl and
// 0x8000 for Alt); the first action with that value runs, and the key press
// is used up. Matching is exact, and every key press counts, auto-repeat
// included. A letter of a non-Latin layout (Russian, Greek) counts as the
// letter in its place on a US layout, as Windows' virtual-key codes do; a
// keyboard that also has a Latin layout gives its Latin letter instead.
#pragma once

#include <QAction>
#include <QList>
#include <QObject>

class QKeyEvent;
class QWidget;

namespace fanjian {

// The shortcut value of a key press, or 0 for a key that has none.
int ShortCutOf(const QKeyEvent& event);

class TActionList : public QObject {
  Q_OBJECT

 public:
  // Serves the key presses of `window` and its children.
  explicit TActionList(QWidget* window);

  // Appends `action`, which runs on the key press of the shortcut value in
  // its "ShortCut" property.
  void add(QAction* action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QList<QAction*> actions_;
};

}  // namespace fanjian
