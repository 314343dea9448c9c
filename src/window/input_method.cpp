#include "window/input_method.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace fanjian {
namespace {

QString PaintedPreedit(const QPlainTextEdit& box) {
  const QTextLayout* layout = box.textCursor().block().layout();
  return layout ? layout->preeditAreaText() : QString();
}

}  // namespace

void CommitInputMethod(QPlainTextEdit& box) {
  // The platform's input method hands over what it composes, when the box
  // is what it composes for.
  if (box.hasFocus()) QGuiApplication::inputMethod()->commit();
  // A preedit that is still painted is committed here, and the input method
  // is told to start afresh.
  const QString preedit = PaintedPreedit(box);
  if (preedit.isEmpty()) return;
  QInputMethodEvent commit;
  commit.setCommitString(preedit);
  QCoreApplication::sendEvent(&box, &commit);
  if (box.hasFocus()) QGuiApplication::inputMethod()->reset();
}

}  // namespace fanjian
