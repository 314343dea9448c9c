// The text box's own ways: Ctrl+T and setText put back only the lines that
// changed, as one undo step, giving the text a whole replacement gives; the
// view and the caret stay where the user was; a copy gives plain text.

#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace fanjian::testing {
namespace {

// The entries cover the ways a value can differ from its key: 乾 and 們 keep their length, 髮 grows
// to two characters and 這個 shrinks to one. 乾隆 maps to itself, so the phrase shields its 乾 from the
// single-character entry.
const QString kTable = QStringLiteral("乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n髮=頭髮\r\n這個=这\r\n");

// Takes text whose breaks are lone LFs: a CR LF already in it would become CR CR LF.
QString WithCrLf(QString text) {
  return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// What the box holds after its whole text is selected and `after` typed
// over it in one insertion.
QString WholeReplacement(const QString& before, const QString& after) {
  // This reference comes from a bare QTextDocument, so it owes nothing to the memo's own line
  // comparison. insertText starts a new block at LF, CR LF, CR or U+2029 alike, and toRawText
  // gives U+2029 between blocks while keeping no-break spaces, which toPlainText would turn into
  // ordinary ones.
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(before);
  cursor.select(QTextCursor::Document);
  cursor.insertText(after);
  return document.toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

void PressCtrl(TMemo& memo, Qt::Key key) {
  QTest::keyClick(&memo, key, Qt::ControlModifier);
}

// A place in the box as the user sees it: line and column.
struct Place {
  int line;
  int column;
  bool operator==(const Place&) const = default;
};

Place PlaceOf(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  return {block.blockNumber(), position - block.position()};
}

// The inverse of PlaceOf: {1, 1} in "ab\ncd" is 3 + 1 = 4. The line must exist and the column must
// lie within it, since neither is checked here.
int PositionOf(const QTextDocument& document, Place place) {
  return document.findBlockByNumber(place.line).position() + place.column;
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name and "_data". The slots build
// their own FormFixture, so no text or undo history passes between rows; the clipboard is shared,
// so the copy tests clear it.
class MemoTest : public QObject {
  Q_OBJECT

 private slots:
  void ctrlTPutsBackTheChangedLinesAsOneUndoStep_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("first line") << "乾\nabc\ndef" << "干\r\nabc\r\ndef";
    QTest::newRow("last line, no break after it") << "abc\ndef\n他們" << "abc\r\ndef\r\n他们";
    QTest::newRow("last line before an empty one") << "abc\n乾\n" << "abc\r\n干\r\n";
    QTest::newRow("between empty lines") << "\n\n乾\n\n\n們\n\n" << "\r\n\r\n干\r\n\r\n\r\n们\r\n\r\n";
    QTest::newRow("every line") << "乾\n們\n間" << "干\r\n们\r\n间";
    QTest::newRow("a phrase and its character") << "乾隆年間\n他們很乾。" << "乾隆年间\r\n他们很干。";
    // A value is not converted again: the 髮 in 頭髮 becomes 頭髮, giving 頭頭髮, and the new 髮 stays as
    // it is.
    QTest::newRow("longer and shorter values") << "頭髮\n這個人\n這個" << "頭頭髮\r\n这人\r\n这";
    QTest::newRow("beside characters GBK lacks")
        << "\U0001F600乾\U0001F600\n\u00A0們\u00A0\nö" << "\U0001F600干\U0001F600\r\n\u00A0们\u00A0\r\nö";
    QTest::newRow("the only line") << "乾" << "干";

    // Changes at the start, in the middle and at the end of lines, alone
    // and in runs, between unchanged and empty lines.
    QString before;
    QString after;
    for (int i = 0; i < 300; ++i) {
      const QString n = QString::number(i);
      switch (i % 7) {
        case 0: before += "乾" + n; after += "干" + n; break;
        case 1: before += n + "們" + n; after += n + "们" + n; break;
        case 2: before += n + "間"; after += n + "间"; break;
        case 3: before += n; after += n; break;
        case 4: break;
        case 5: before += "乾乾" + n + "乾"; after += "干干" + n + "干"; break;
        default: before += n + "這個" + n; after += n + "这" + n; break;
      }
      before += u'\n';
      after += QStringLiteral("\r\n");
    }
    QTest::newRow("many places") << before << after;
  }
  void ctrlTPutsBackTheChangedLinesAsOneUndoStep() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    FormFixture f;
    f.writeTable(kTable);
    f.memo().setPlainText(before);
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), after);

    // setPlainText leaves no undo history: one Ctrl+Z takes all of the
    // conversion back, and there is nothing further back.
    PressCtrl(f.memo(), Qt::Key_Z);
    QCOMPARE(f.memo().text(), WithCrLf(before));
    QVERIFY(!f.memo().document()->isUndoAvailable());
    PressCtrl(f.memo(), Qt::Key_Z);
    QCOMPARE(f.memo().text(), WithCrLf(before));
  }

  void setTextGivesWhatAWholeReplacementGives_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("a middle line") << "a\nb\nc" << "a\r\nB\r\nc";
    QTest::newRow("CR LF and lone LF") << "a\nb\nc\nd" << "A\nb\r\nC\r\nd";
    QTest::newRow("a lone CR") << "a\nb\nc" << "a\rB\rc";
    QTest::newRow("U+2029") << "a\nb" << QString("a") + QChar::ParagraphSeparator + "B";
    // Both sides hold the same lines once the breaks are normalised, so this row expects no undo
    // step at all.
    QTest::newRow("only the breaks differ") << "a\nb\n" << "a\nb\r";
    QTest::newRow("a line more in the middle") << "a\nb" << "a\r\nx\r\nb";
    QTest::newRow("a line less in the middle") << "a\nx\nb" << "a\r\nb";
    QTest::newRow("lines more at the end") << "a" << "a\r\nb\r\n";
    QTest::newRow("lines less at the start") << "x\ny\na\nb" << "a\r\nb";
    // With equal lines, the common start and the common end each cover all of the shorter text.
    // They must not claim the same line twice.
    QTest::newRow("a repeated line less") << "a\na\na" << "a\r\na";
    QTest::newRow("changed and a line more") << "乾1\n2\n乾3" << "干1\r\n2\r\n2\r\n干3";
    QTest::newRow("the last break goes") << "a\nb\n" << "a\r\nb";
    QTest::newRow("emptied") << "a\nb" << "";
    QTest::newRow("from empty") << "" << "a\r\nb";
    QTest::newRow("empty lines only") << "\n\n" << "\r\n\r\n\r\n";
    // The two characters share the high surrogate D83D and differ only in the low one, DE00
    // against DE01. A comparison by code units therefore finds its first difference in the middle
    // of a pair.
    QTest::newRow("a surrogate's low half") << "x\U0001F600y" << "x\U0001F601y";
    QTest::newRow("a surrogate's high half") << "x\U0001F600y" << "x\U0001F400y";
    // "ab" is both the start and the end of "abab", but the new text has only two units. Counting
    // it at both ends would claim four.
    QTest::newRow("common start and end in one line") << "abab" << "ab";
    QTest::newRow("common start and end over lines") << "ab\nab" << "ab\r\nxab\r\nab";
  }
  void setTextGivesWhatAWholeReplacementGives() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    FormFixture f;
    f.memo().setPlainText(before);
    const QString reference = WholeReplacement(before, after);
    f.memo().setText(after);
    QCOMPARE(f.memo().text(), reference);
    // An undo step may exist only if the text really changed. Where it did not, the Ctrl+Z below
    // has nothing to take back and the text must still equal the start.
    QCOMPARE(f.memo().document()->isUndoAvailable(), reference != WithCrLf(before));

    PressCtrl(f.memo(), Qt::Key_Z);
    QCOMPARE(f.memo().text(), WithCrLf(before));
    QVERIFY(!f.memo().document()->isUndoAvailable());
  }

  void ctrlTKeepsTheViewAndTheCaret_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("anchor_column");
    QTest::addColumn<int>("caret_column");
    QTest::addColumn<int>("converted_anchor_column");
    QTest::addColumn<int>("converted_caret_column");
    QTest::newRow("before a change") << "ab乾cd" << 2 << 2 << 2 << 2;
    QTest::newRow("right after a change") << "ab乾cd" << 3 << 3 << 3 << 3;
    QTest::newRow("inside a change") << "ab乾乾cd" << 3 << 3 << 3 << 3;
    // The caret stands between 這 and 個, and 這個 becomes one character, so column 2 is then the
    // place right after 这. In the next row the caret follows the whole phrase and moves from 4 to
    // 3.
    QTest::newRow("inside a shorter value") << "a這個b" << 2 << 2 << 2 << 2;
    QTest::newRow("after a shorter value") << "a這個b" << 4 << 4 << 3 << 3;
    QTest::newRow("a selection over a change") << "ab乾cd乾" << 1 << 5 << 1 << 5;
  }
  void ctrlTKeepsTheViewAndTheCaret() {
    QFETCH(QString, line);
    QFETCH(int, anchor_column);
    QFETCH(int, caret_column);
    QFETCH(int, converted_anchor_column);
    QFETCH(int, converted_caret_column);
    FormFixture f;
    f.writeTable(kTable);
    QStringList lines;
    for (int i = 0; i < 2000; ++i) lines << QString::number(i) + line;
    f.memo().setPlainText(lines.join(u'\n'));
    QTextDocument& document = *f.memo().document();

    // The selection on line 1200, its anchor on line 1190; the view from line 1000.
    const int digits = 4;
    QTextCursor cursor(&document);
    cursor.setPosition(PositionOf(document, {1190, digits + anchor_column}));
    cursor.setPosition(PositionOf(document, {1200, digits + caret_column}), QTextCursor::KeepAnchor);
    f.memo().setTextCursor(cursor);
    // Set after the cursor, because setTextCursor scrolls to make the caret visible. A plain text
    // edit's vertical bar counts lines, not pixels.
    f.memo().verticalScrollBar()->setValue(1000);
    QCoreApplication::processEvents();
    const int top = f.memo().verticalScrollBar()->value();
    const int first_visible = f.memo().cursorForPosition(QPoint(0, 0)).blockNumber();

    f.press(Qt::Key_T, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Guards against an empty pass: if nothing were converted, the view and the caret would stay
    // put anyway.
    QVERIFY(f.memo().text() != WithCrLf(lines.join(u'\n')));
    QCOMPARE(f.memo().verticalScrollBar()->value(), top);
    QCOMPARE(f.memo().cursorForPosition(QPoint(0, 0)).blockNumber(), first_visible);
    const QTextCursor after = f.memo().textCursor();
    QCOMPARE(PlaceOf(document, after.anchor()), (Place{1190, digits + converted_anchor_column}));
    QCOMPARE(PlaceOf(document, after.position()), (Place{1200, digits + converted_caret_column}));
  }

  void copyGivesPlainTextWithItsNoBreakSpaces() {
    FormFixture f;
    f.memo().setPlainText(QStringLiteral("a\u00A0b\n乾\n\U0001F600"));
    QTextCursor end = f.memo().textCursor();
    end.movePosition(QTextCursor::End);
    f.memo().setTextCursor(end);
    // Shift+Return puts U+2028 inside the block instead of starting a new one; the copy must give
    // it as a plain line feed.
    QTest::keyClick(&f.memo(), Qt::Key_Return, Qt::ShiftModifier);  // a line break inside the line
    f.type(QStringLiteral("z"));

    f.press(Qt::Key_A, Qt::ControlModifier);
    PressCtrl(f.memo(), Qt::Key_C);
    // The clipboard owns this data, so it is read before the clear below.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(data->text(), QStringLiteral("a\u00A0b\n乾\n\U0001F600\nz"));
    QGuiApplication::clipboard()->clear();
  }

  void copyOfASmallPartOfALongText() {
    FormFixture f;
    f.memo().setPlainText(QStringLiteral("a\u00A0b\n乾\n") + QString(100, u'x'));
    QTextCursor part = f.memo().textCursor();
    part.setPosition(1);
    // Positions 1 to 5 cover the no-break space, b, the break and 乾, so the part starts and ends
    // inside the text and crosses a line.
    part.setPosition(5, QTextCursor::KeepAnchor);
    f.memo().setTextCursor(part);
    PressCtrl(f.memo(), Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\u00A0b\n乾"));
    QGuiApplication::clipboard()->clear();
  }
};

RegisterTestClass<MemoTest> register_memo_test;

}  // namespace fanjian::testing

#include "memo_test.moc"
