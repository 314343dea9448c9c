// The window's text box: a plain text editor that gives and takes its whole
// text with CR LF line breaks, as the conversion command and the drop listing
// use it.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace fanjian {

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  // The whole text, every character as typed (no-break spaces included),
  // lines joined by CR LF.
  QString text() const;
  // Replaces the whole text as one undo step. Nothing happens when `text`
  // equals the current text, so caret, selection and undo history stay.
  void setText(const QString& text);

 protected:
  // Tab and Shift+Tab move the focus and are never typed, even when no other
  // control can take the focus.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace fanjian
