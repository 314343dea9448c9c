// The smallest line-wise replacements that turn the text box's document into
// one holding a new text.
//
// The box's text, as TMemo::text gives it, has its lines joined by CR LF; in
// the document each of those breaks is one block separator. A new text may
// break its lines with CR LF, LF, CR or U+2029, as QTextCursor::insertText
// reads them. Lines are compared whole; where they differ, the change is
// narrowed to the characters between the common start of the first differing
// line and the common end of the last one, never inside a surrogate pair.
#pragma once

#include <QStringView>

#include <vector>

namespace fanjian {

// One replacement: `removed` characters at document position `position`
// (counted in the document as it is before any of the changes) give way to
// the characters of the new text from `start`, `length` long, which may hold
// line breaks.
struct LineChange {
  qsizetype position;
  qsizetype removed;
  qsizetype start;
  qsizetype length;
};

// The changes from the document whose text is `before` (lines joined by
// CR LF) to one whose text is `after`, in ascending order and apart from each
// other; none when the two documents would be the same. Where the two have
// as many lines, each line that differs is a change of its own and the line
// breaks stay; otherwise one change spans everything between the lines the
// two share at their start and those they share at their end.
std::vector<LineChange> LineChanges(QStringView before, QStringView after);

}  // namespace fanjian
