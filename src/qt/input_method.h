// The input method's unfinished text (its preedit: pinyin being composed) is
// painted in the text box but is not part of its text. Before a command
// replaces the text, what is being composed is committed into the text and
// the composition ends, as when the box loses the focus, so that nothing of
// it stays painted over the new text.
#pragma once

class QPlainTextEdit;

namespace fanjian {

// Commits the preedit of `box` into its text and ends the composition;
// nothing happens when nothing is being composed.
void CommitInputMethod(QPlainTextEdit& box);

}  // namespace fanjian
