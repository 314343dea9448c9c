// The input method's unfinished text (its preedit: pinyin being composed)
// is painted in the text box but is not part of its text. Before a command
// replaces the text, what is being composed is committed, as it is when the
// box loses the focus, so that nothing stays painted over the new text.
#pragma once

class QPlainTextEdit;

namespace fanjian {

// Commits the preedit of `box` into its text and ends the composition.
void CommitInputMethod(QPlainTextEdit& box);

}  // namespace fanjian
