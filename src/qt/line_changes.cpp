#include "qt/line_changes.h"

#include <algorithm>

namespace fanjian {
namespace {

// A line of a text, its break left out. `position` is where an old line
// starts in the document.
struct Line {
  qsizetype start;
  qsizetype length;
  qsizetype position = 0;
};

QStringView Text(QStringView text, const Line& line) {
  return text.sliced(line.start, line.length);
}

// Where the line that begins at `from` ends in the box's text, whose lines
// are joined by CR LF.
qsizetype OldLineEnd(QStringView text, qsizetype from) {
  for (qsizetype end = text.indexOf(u'\r', from); end >= 0; end = text.indexOf(u'\r', end + 1)) {
    if (end + 1 < text.size() && text[end + 1] == u'\n') return end;
  }
  return text.size();
}

// Where the line that begins at `from` ends in a new text, broken where
// QTextCursor::insertText begins a block: at CR LF, LF, CR, U+2029 and the
// two frame marks.
qsizetype NewLineEnd(QStringView text, qsizetype from) {
  const char16_t* units = text.utf16();
  for (qsizetype i = from; i < text.size(); ++i) {
    const char16_t c = units[i];
    if (c <= u'\r' ? c == u'\n' || c == u'\r' : c == 0x2029 || c == 0xFDD0 || c == 0xFDD1) return i;
  }
  return text.size();
}

// The length of the break at `end` of a new text, where a line ends.
qsizetype NewBreakLength(QStringView text, qsizetype end) {
  if (end == text.size()) return 0;
  return text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
}

std::vector<Line> OldLines(QStringView text) {
  std::vector<Line> lines;
  for (qsizetype start = 0, position = 0;;) {
    const qsizetype end = OldLineEnd(text, start);
    lines.push_back({start, end - start, position});
    if (end == text.size()) return lines;
    position += end - start + 1;
    start = end + 2;
  }
}

std::vector<Line> NewLines(QStringView text) {
  std::vector<Line> lines;
  for (qsizetype start = 0;;) {
    const qsizetype end = NewLineEnd(text, start);
    lines.push_back({start, end - start});
    if (end == text.size()) return lines;
    start = end + NewBreakLength(text, end);
  }
}

// Old lines first_old..last_old giving way to new lines first_new..last_new,
// less what the first lines share at their start and the last lines at
// their end.
LineChange Change(QStringView before, QStringView after, const Line& first_old, const Line& last_old,
                  const Line& first_new, const Line& last_new) {
  const QStringView old_first = Text(before, first_old);
  const QStringView new_first = Text(after, first_new);
  const QStringView old_last = Text(before, last_old);
  const QStringView new_last = Text(after, last_new);

  qsizetype head =
      std::mismatch(old_first.begin(), old_first.end(), new_first.begin(), new_first.end()).first - old_first.begin();
  if (head > 0 && old_first[head - 1].isHighSurrogate()) --head;
  // Within one line, the common end never reaches into the common start.
  qsizetype room = std::min(old_last.size(), new_last.size());
  if (first_old.start == last_old.start) room = std::min(room, old_last.size() - head);
  if (first_new.start == last_new.start) room = std::min(room, new_last.size() - head);
  qsizetype tail = 0;
  while (tail < room && old_last[old_last.size() - 1 - tail] == new_last[new_last.size() - 1 - tail]) ++tail;
  if (tail > 0 && old_last[old_last.size() - tail].isLowSurrogate()) --tail;

  const qsizetype from = first_old.position + head;
  const qsizetype to = last_old.position + last_old.length - tail;
  const qsizetype start = first_new.start + head;
  const qsizetype end = last_new.start + last_new.length - tail;
  return {from, to - from, start, end - start};
}

// One change for each line that differs, where both texts have as many
// lines; false where they have not.
bool LineByLineChanges(QStringView before, QStringView after, std::vector<LineChange>& changes) {
  for (qsizetype old_start = 0, new_start = 0, position = 0;;) {
    const qsizetype old_end = OldLineEnd(before, old_start);
    const qsizetype new_end = NewLineEnd(after, new_start);
    const Line old_line{old_start, old_end - old_start, position};
    const Line new_line{new_start, new_end - new_start};
    if (Text(before, old_line) != Text(after, new_line)) {
      changes.push_back(Change(before, after, old_line, old_line, new_line, new_line));
    }
    const bool old_done = old_end == before.size();
    const bool new_done = new_end == after.size();
    if (old_done || new_done) return old_done && new_done;
    position += old_line.length + 1;
    old_start = old_end + 2;
    new_start = new_end + NewBreakLength(after, new_end);
  }
}

// One change from the first line that differs to the last one, for texts
// of different line counts. Each side keeps at least one line in it.
LineChange SpanningChange(QStringView before, QStringView after) {
  const std::vector<Line> old_lines = OldLines(before);
  const std::vector<Line> new_lines = NewLines(after);
  const auto same = [&](std::size_t old_line, std::size_t new_line) {
    return Text(before, old_lines[old_line]) == Text(after, new_lines[new_line]);
  };
  const std::size_t old_count = old_lines.size();
  const std::size_t new_count = new_lines.size();
  const std::size_t shorter = std::min(old_count, new_count);
  std::size_t head = 0;
  while (head + 1 < shorter && same(head, head)) ++head;
  std::size_t tail = 0;
  while (head + tail + 1 < shorter && same(old_count - 1 - tail, new_count - 1 - tail)) ++tail;
  return Change(before, after, old_lines[head], old_lines[old_count - 1 - tail], new_lines[head],
                new_lines[new_count - 1 - tail]);
}

}  // namespace

std::vector<LineChange> LineChanges(QStringView before, QStringView after) {
  std::vector<LineChange> changes;
  if (before == after) return changes;
  if (!LineByLineChanges(before, after, changes)) changes.assign(1, SpanningChange(before, after));
  return changes;
}

}  // namespace fanjian
