#include "window/memo.h"

#include <QTextCursor>
#include <QTextDocument>

namespace fanjian {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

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
