// The window's text box: a plain text editor that gives and takes its whole
// text with CR LF line breaks, as the conversion command and the drop listing
// use it.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>

class QMimeData;

namespace fanjian {

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  // The whole text, every character as typed (no-break spaces included),
  // lines joined by CR LF.
  QString text() const;
  // Gives the box `text` as if it were cleared and then each line appended:
  // the lines that differ are replaced as replaceText does, and the caret
  // ends after the last line, nothing selected, scrolled into view.
  void setText(QStringView text);
  // Changes the text from `current`, which is what text() gives now, to
  // `text`: only the lines that differ are replaced, all as one undo step.
  // The caret, the selection and the scroll position stay where they were,
  // an end inside a replaced part moving with it. Nothing happens when the
  // text stays the same, so caret, selection and undo history stay.
  void replaceText(QStringView current, QStringView text);

 protected:
  // Tab and Shift+Tab move the focus and are never typed, even when no other
  // control can take the focus.
  void keyPressEvent(QKeyEvent* event) override;
  // A copy or drag of the selection gives its plain text only, line breaks
  // as LF and no-break spaces kept.
  QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace fanjian
