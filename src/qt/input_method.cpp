#include "qt/input_method.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace fanjian {
namespace {

// The text box paints a composition in the caret's line only. Asking any
// other line for its layout would build one for it: on a large text, hundreds
// of megabytes that nothing draws.
QString PaintedPreedit(const QPlainTextEdit& box) {
  const QTextLayout* layout = box.textCursor().block().layout();
  return layout ? layout->preeditAreaText() : QString();
}

}  // namespace

void CommitInputMethod(QPlainTextEdit& box) {
  if (PaintedPreedit(box).isEmpty()) return;
  QGuiApplication::inputMethod()->commit();
  // Input methods that keep composing through a commit request (fcitx5)
  // commit and end the composition when the focus leaves, as when the user
  // clicks elsewhere: the focus leaves the box and comes back.
  if (box.hasFocus() && !PaintedPreedit(box).isEmpty()) {
    box.clearFocus();
    box.setFocus(Qt::OtherFocusReason);
  }
  // Without a platform input method nobody else commits what is painted.
  const QString preedit = PaintedPreedit(box);
  if (preedit.isEmpty()) return;
  QInputMethodEvent commit;
  commit.setCommitString(preedit);
  QCoreApplication::sendEvent(&box, &commit);
}

}  // namespace fanjian
