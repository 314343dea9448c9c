#include "qt/memo.h"

#include "qt/line_changes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace fanjian {

namespace {

// A position in the document before a series of changes, followed through
// them: a position inside a replaced part keeps its distance from the part's
// start, as far as the new part reaches.
class FollowedPosition {
 public:
  explicit FollowedPosition(qsizetype position) : before_(position) {}

  // `change` has just been made, inserting `inserted` characters; `shift` is
  // how far the changes before it moved the text.
  void pass(const LineChange& change, qsizetype shift, qsizetype inserted) {
    if (placed_) return;
    if (before_ <= change.position) {
      place(before_ + shift);
    } else if (before_ < change.position + change.removed) {
      place(change.position + shift + std::min(before_ - change.position, inserted));
    }
  }

  // Where the position is after all the changes, which moved the text by `shift`.
  int after(qsizetype shift) const { return static_cast<int>(placed_ ? after_ : before_ + shift); }

 private:
  void place(qsizetype position) {
    after_ = position;
    placed_ = true;
  }

  qsizetype before_;
  qsizetype after_ = 0;
  bool placed_ = false;
};

// `position`, moved back where it would split a surrogate pair.
int WholeCharacter(const QTextDocument& document, int position) {
  if (position > 0 && document.characterAt(position).isLowSurrogate() &&
      document.characterAt(position - 1).isHighSurrogate()) {
    return position - 1;
  }
  return position;
}

// The raw text of the selection. QTextCursor::selectedText looks up each
// piece of the document on its own; over more than an eighth of a document,
// one copy of its whole raw text is faster.
QString SelectedRawText(const QTextCursor& cursor) {
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  const QTextDocument& document = *cursor.document();
  if (end - start <= document.characterCount() / 8) return cursor.selectedText();
  QString text = document.toRawText();
  text.truncate(end);
  text.remove(0, start);
  return text;
}

}  // namespace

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
  // ends each line but the last with U+2029, made CR LF here in place, from
  // the end.
  QString text = document()->toRawText();
  const qsizetype length = text.size();
  const qsizetype breaks = text.count(QChar::ParagraphSeparator);
  text.resize(length + breaks);
  QChar* units = text.data();
  for (qsizetype from = length, to = length + breaks; to > from;) {
    const QChar c = units[--from];
    if (c == QChar::ParagraphSeparator) {
      units[--to] = u'\n';
      units[--to] = u'\r';
    } else {
      units[--to] = c;
    }
  }
  return text;
}

void TMemo::setText(QStringView text) {
  replaceText(this->text(), text);
  moveCursor(QTextCursor::End);
}

void TMemo::replaceText(QStringView current, QStringView text) {
  const std::vector<LineChange> changes = LineChanges(current, text);
  if (changes.empty()) return;

  const int top = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  const QTextCursor caret = textCursor();
  FollowedPosition anchor(caret.anchor());
  FollowedPosition position(caret.position());

  QTextCursor edit(document());
  // A plain text has one format throughout; passing it saves a lookup per change.
  const QTextCharFormat format = edit.charFormat();
  edit.beginEditBlock();
  qsizetype shift = 0;
  for (const LineChange& change : changes) {
    const qsizetype from = change.position + shift;
    edit.setPosition(static_cast<int>(from));
    edit.setPosition(static_cast<int>(from + change.removed), QTextCursor::KeepAnchor);
    // The document copies the new characters; `text` outlives the call.
    edit.insertText(QString::fromRawData(text.constData() + change.start, change.length), format);
    const qsizetype inserted = edit.position() - from;
    anchor.pass(change, shift, inserted);
    position.pass(change, shift, inserted);
    shift += inserted - change.removed;
  }
  edit.endEditBlock();

  QTextCursor moved(document());
  moved.setPosition(WholeCharacter(*document(), anchor.after(shift)));
  moved.setPosition(WholeCharacter(*document(), position.after(shift)), QTextCursor::KeepAnchor);
  setTextCursor(moved);
  verticalScrollBar()->setValue(top);
  horizontalScrollBar()->setValue(left);
}

QMimeData* TMemo::createMimeDataFromSelection() const {
  // The raw text keeps U+00A0, which the rich copy would turn into a space;
  // it ends each line with U+2029 or, from Shift+Enter, U+2028.
  QString text = SelectedRawText(textCursor());
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data.release();  // the caller owns it
}

}  // namespace fanjian
