#include "window/memo.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace fanjian {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TMemo::keyPressEvent(QKeyEvent* event) {
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (tab && tabChangesFocus() && !(event->modifiers() & Qt::ControlModifier)) {
    focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

QString TMemo::text() const {
  // toPlainText() would turn U+00A0 into a space; the raw text keeps it and
  // marks each paragraph end with U+2029.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return text;
}

void TMemo::setText(const QString& text) {
  if (text == this->text()) return;
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(plain);
  cursor.endEditBlock();
}

}  // namespace fanjian
