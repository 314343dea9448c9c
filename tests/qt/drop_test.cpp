// Drops on the main window: the drag-enter, drag-move and drop events that
// the desktop's drag and drop delivers, with real URL data.

#include "window_fixture.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace fanjian::testing {
namespace {

constexpr Qt::DropActions kEveryAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// How each event of a drop was answered: the action it was accepted with, or
// Qt::IgnoreAction where it was refused.
struct Answers {
  Qt::DropAction enter = Qt::IgnoreAction;
  Qt::DropAction move = Qt::IgnoreAction;
  Qt::DropAction drop = Qt::IgnoreAction;
};

Qt::DropAction Answer(const QDropEvent& event) { return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction; }

// Drags `data` onto the middle of `target` and drops it there, offering
// `actions`; Shift held proposes the move. The drop is sent even when the drag
// was refused, as a careless source might.
Answers Drop(QWidget* target, QMimeData* data, Qt::DropActions actions = kEveryAction,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPoint point = target->rect().center();
  Answers answers;
  QDragEnterEvent enter(point, actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &enter);
  answers.enter = Answer(enter);
  QDragMoveEvent move(point, actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &move);
  answers.move = Answer(move);
  QDropEvent drop(QPointF(point), actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &drop);
  answers.drop = Answer(drop);
  return answers;
}

// Drops on the text box, where a drop lands; true when every event of it was
// accepted.
bool Drop(FormFixture& f, QMimeData* data) {
  const Answers answers = Drop(f.memo().viewport(), data);
  return answers.enter != Qt::IgnoreAction && answers.move != Qt::IgnoreAction && answers.drop != Qt::IgnoreAction;
}

bool DropUriList(FormFixture& f, const QByteArray& uri_list) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uri_list);
  return Drop(f, &data);
}

void SetPaths(QMimeData& data, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
}

bool DropPaths(FormFixture& f, const QStringList& paths) {
  QMimeData data;
  SetPaths(data, paths);
  return Drop(f, &data);
}

}  // namespace

class DropTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheNamesOfADrop_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("one file") << QStringList{"/home/u/a.txt"} << "1" << "a.txt\r\n";
    QTest::newRow("three in order") << QStringList{"/d/c.txt", "/d/a.txt", "/e/b"} << "3" << "c.txt\r\na.txt\r\nb\r\n";
    QTest::newRow("a folder") << QStringList{"/home/u/资料"} << "1" << "资料\r\n";
    QTest::newRow("a folder ending in '/'") << QStringList{"/tmp/"} << "1" << "tmp\r\n";
    QTest::newRow("a folder ending in '//'") << QStringList{"/home/u/资料//"} << "1" << "资料\r\n";
    QTest::newRow("the root is listed as /") << QStringList{"/"} << "1" << "/\r\n";
    QTest::newRow("a second byte 0x5C") << QStringList{"/资料/淺.txt"} << "1" << "淺.txt\r\n";
    QTest::newRow("outside GBK") << QStringList{"/x/ö 😀.txt"} << "1" << "ö 😀.txt\r\n";
    QTest::newRow("longer than 254 bytes") << QStringList{"/tmp/" + QString(300, u'長')} << "1" << QString(300, u'長') + "\r\n";
  }
  void listsTheNamesOfADrop() {
    QFETCH(QStringList, paths);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    FormFixture f;
    f.type(QStringLiteral("typed before"));
    QVERIFY(DropPaths(f, paths));
    QCOMPARE(f.form().windowTitle(), caption);
    QCOMPARE(f.memo().text(), text);
  }

  // A source may delete its files after a move: the window takes files only
  // as a copy, or as a link where the source offers no copy.
  void takesFilesAsACopyOrLink_data() {
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("shift");  // the source proposes the move
    QTest::addColumn<int>("taken");
    QTest::newRow("copy, move and link") << int(kEveryAction) << false << int(Qt::CopyAction);
    QTest::newRow("copy, move and link, move proposed") << int(kEveryAction) << true << int(Qt::CopyAction);
    QTest::newRow("move and copy, move proposed") << int(Qt::MoveAction | Qt::CopyAction) << true << int(Qt::CopyAction);
    QTest::newRow("copy") << int(Qt::CopyAction) << false << int(Qt::CopyAction);
    QTest::newRow("move and link") << int(Qt::MoveAction | Qt::LinkAction) << false << int(Qt::LinkAction);
    QTest::newRow("link") << int(Qt::LinkAction) << false << int(Qt::LinkAction);
    QTest::newRow("move only is refused") << int(Qt::MoveAction) << false << int(Qt::IgnoreAction);
  }
  void takesFilesAsACopyOrLink() {
    QFETCH(int, offered);
    QFETCH(bool, shift);
    QFETCH(int, taken);
    FormFixture f;
    f.type(QStringLiteral("typed before"));
    const QString caption = f.form().windowTitle();
    QMimeData data;
    SetPaths(data, {"/home/u/a.txt"});
    const Answers answers = Drop(f.memo().viewport(), &data, Qt::DropActions(offered), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(int(answers.enter), taken);
    QCOMPARE(int(answers.move), taken);
    QCOMPARE(int(answers.drop), taken);
    if (taken == Qt::IgnoreAction) {
      // Neither the window nor the text box took the files.
      QCOMPARE(f.form().windowTitle(), caption);
      QCOMPARE(f.memo().text(), QStringLiteral("typed before"));
    } else {
      QCOMPARE(f.form().windowTitle(), QStringLiteral("1"));
      QCOMPARE(f.memo().text(), QStringLiteral("a.txt\r\n"));
    }
  }

  void aNameThatIsNotUtf8IsReadAsGbk() {
    FormFixture f;
    // 淺.txt as GBK bytes: 0x9C 0x5C, percent-encoded in the URL.
    QVERIFY(DropUriList(f, "file:///archive/%9C%5C.txt\r\n"));
    QCOMPARE(f.memo().text(), QStringLiteral("淺.txt\r\n"));
  }

  void seventyThousandItemsAreAllListed() {
    FormFixture f;
    QByteArray list;
    QString expected;
    for (int i = 0; i < 70000; ++i) {
      const QByteArray name = "f" + QByteArray::number(i);
      list += "file:///d/" + name + "\r\n";
      expected += QString::fromLatin1(name) + "\r\n";
    }
    QVERIFY(DropUriList(f, list));
    QCOMPARE(f.form().windowTitle(), QStringLiteral("70000"));
    QCOMPARE(f.memo().blockCount(), 70001);
    QCOMPARE(f.memo().text(), expected);
  }

  void dropsWithoutLocalFilesListNothing_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a web link") << "text/uri-list" << QByteArray("https://example.org/a.txt\r\n");
    QTest::newRow("a file on another host") << "text/uri-list" << QByteArray("file://server/share/a.txt\r\n");
    QTest::newRow("plain text") << "text/plain" << QByteArray("/home/u/a.txt");
  }
  void dropsWithoutLocalFilesListNothing() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    FormFixture f;
    const QString caption = f.form().windowTitle();
    QMimeData data;
    data.setData(format, bytes);
    Drop(f, &data);
    QCOMPARE(f.form().windowTitle(), caption);

    // What is left is the text box's own drop, as a plain Qt editor takes it.
    QPlainTextEdit plain;
    plain.resize(f.memo().size());
    plain.show();
    Drop(plain.viewport(), &data);
    QCOMPARE(f.memo().toPlainText(), plain.toPlainText());
  }

  // Each drop starts from an empty box and appends its names: the caret ends
  // after the last one, nothing selected, whatever was selected before and
  // even where the listing is the text already there.
  void aDropLeavesTheCaretAfterTheLastName() {
    FormFixture f;
    for (const QString& before : {QStringLiteral("a.txt\nb.txt\nc.txt"), QStringLiteral("a.txt\nb.txt\n")}) {
      f.memo().setPlainText(before);
      f.memo().selectAll();
      QVERIFY(DropPaths(f, {"/d/a.txt", "/d/b.txt"}));
      QCOMPARE(f.memo().text(), QStringLiteral("a.txt\r\nb.txt\r\n"));
      QVERIFY(!f.memo().textCursor().hasSelection());
      QVERIFY(f.memo().textCursor().atEnd());
    }
  }

  void aDropIsOneUndoStep() {
    FormFixture f;
    f.type(QStringLiteral("keep me"));
    QVERIFY(DropPaths(f, {"/a.txt"}));
    QTest::keyClick(&f.memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("keep me"));
  }
};

RegisterTestClass<DropTest> register_drop_test;

}  // namespace fanjian::testing

#include "drop_test.moc"
