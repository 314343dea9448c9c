// The main window through its real widgets and key events: Ctrl+T, Ctrl+A,
// the message boxes and the start state.

#include "qt/application.h"
#include "window_fixture.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

namespace fanjian::testing {

// Each slot builds a fresh FormFixture, drives the real text box with key events and checks what
// text(), the cursor, the two actions' signals or a message box show afterwards. Slots ending in
// _data fill the rows that the slot of the same name reads with QFETCH, running once per row. Text
// goes in with "\n" line breaks and is read back through text() with "\r\n", so expected strings
// differ from the input there. Keys that may open a modal box are pressed inside MeetMessageBox,
// which closes the box so that the press can return.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsEmptyWithTheStoredCaption() {
    FormFixture f;
    QCOMPARE(f.form().windowTitle(), QStringLiteral("拖放文件获得文件名 Ctrl+T 繁转简-sabolin"));
    QCOMPARE(f.memo().text(), QString());
  }

  // The vertical scroll bar shows even for an empty box; a long line wraps at
  // the box's width instead of scrolling sideways.
  void longLinesWrapBesideAnAlwaysShownScrollBar() {
    FormFixture f;
    QVERIFY(f.memo().verticalScrollBar()->isVisible());
    // With no space among the 2000 letters, the box has to break inside a word to wrap at all.
    f.memo().setPlainText(QString(2000, u'x'));
    // Lets pending layout and resize events run before the line count and scroll bars are read.
    QApplication::processEvents();
    QVERIFY(f.memo().document()->firstBlock().layout()->lineCount() > 1);
    QVERIFY(!f.memo().horizontalScrollBar()->isVisible());
    QVERIFY(f.memo().verticalScrollBar()->isVisible());
  }

  // Form1 names the window while it exists, and nothing once it is gone.
  void form1NamesTheWindowWhileItExists() {
    {
      // The inner scope destroys the fixture, and the form it owns, before the last check.
      FormFixture f;
      QCOMPARE(Form1, &f.form());
    }
    QCOMPARE(Form1, nullptr);
  }

  void enterTypesALineBreakAndTabMovesOn() {
    FormFixture f;
    f.type(QStringLiteral("ab"));
    QTest::keyClick(&f.memo(), Qt::Key_Return);
    f.type(QStringLiteral("c"));
    QTest::keyClick(&f.memo(), Qt::Key_Tab);
    // The Tab leaves no character behind: the text ends at "c".
    QCOMPARE(f.memo().text(), QStringLiteral("ab\r\nc"));
  }

  void ctrlTConvertsTheWholeText() {
    FormFixture f;
    // The entry 乾隆=乾隆 shields the name from the shorter entry 乾=干, so the longer match has to win.
    // In 乾隆年間 only 間 changes, while the 乾 that ends 他們很乾 becomes 干. Characters without an entry,
    // such as 年, stay as they are.
    f.writeTable(QStringLiteral("乾=干\r\n乾隆=乾隆\r\n間=间\r\n們=们\r\n"));
    f.memo().setPlainText(QStringLiteral("乾隆年間\n他們很乾。"));
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("乾隆年间\r\n他们很干。"));
  }

  void otherModifiersDoNotConvert_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The enums travel as int columns and are cast back before the key press.
    QTest::newRow("Ctrl+Shift+T") << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+T") << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier);
  }
  void otherModifiersDoNotConvert() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    f.memo().setPlainText(QStringLiteral("乾"));
    // Both spies are attached before the key is pressed, so a count of zero means that neither
    // action ran.
    QSignalSpy convert(f.form().ActBig5GB, &QAction::triggered);
    QSignalSpy select(f.form().ActSelectAll, &QAction::triggered);
    f.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(convert.count(), 0);
    QCOMPARE(select.count(), 0);
    // The key reaches the text box as an ordinary key, which may type a letter.
    QVERIFY(f.memo().text().contains(u'乾'));
  }

  void ctrlASelectsAllThroughTheAction() {
    FormFixture f;
    f.type(QStringLiteral("abc"));
    QTest::keyClick(&f.memo(), Qt::Key_Return);
    f.type(QStringLiteral("def"));
    QTextCursor cursor = f.memo().textCursor();
    // The caret starts inside the first line, so a selection that merely extended from the caret
    // would not begin at 0.
    cursor.setPosition(1);
    f.memo().setTextCursor(cursor);
    QSignalSpy select(f.form().ActSelectAll, &QAction::triggered);
    f.press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(select.count(), 1);  // the action ran, not the editor's own Ctrl+A
    QCOMPARE(f.memo().textCursor().selectionStart(), 0);
    // The cursor counts a line break as one position: 3 + 1 + 3 = 7, although text() returns 8
    // characters with its "\r\n".
    QCOMPARE(f.memo().textCursor().selectionEnd(), 7);
    QCOMPARE(f.memo().text(), QStringLiteral("abc\r\ndef"));
  }

  void ctrlAOnAnEmptyBoxChangesNothing() {
    FormFixture f;
    f.press(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!f.memo().textCursor().hasSelection());
    QCOMPARE(f.memo().text(), QString());
  }

  void autoRepeatRunsTheCommandEachTime() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=乾乾\r\n"));  // each run doubles the text
    f.memo().setPlainText(QStringLiteral("乾"));
    // The last argument marks the press as an auto-repeat. The text grows 1, 2, 4, 8: each run
    // converts the previous result once and does not match its own output again.
    for (int i = 0; i < 3; ++i) f.press(Qt::Key_T, Qt::ControlModifier, true);
    QCOMPARE(f.memo().text(), QString(8, QChar(u'乾')));
  }

  void nothingToConvertKeepsCaretSelectionAndUndo() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    f.memo().setPlainText(QStringLiteral("abc 年"));
    QTextCursor cursor = f.memo().textCursor();
    cursor.setPosition(1);
    // Anchor 1 and position 3 select "bc", so a change to either end of the selection would show.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    f.memo().setTextCursor(cursor);
    // Writing the same text back would look right in text() but could add an undo step, so the
    // count is compared as well.
    const int undo_steps = f.memo().document()->availableUndoSteps();
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().textCursor().anchor(), 1);
    QCOMPARE(f.memo().textCursor().position(), 3);
    QCOMPARE(f.memo().document()->availableUndoSteps(), undo_steps);
  }

  void ctrlZUndoesAConversion() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    f.memo().setPlainText(QStringLiteral("乾\n乾"));
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("干\r\n干"));
    // A single Ctrl+Z must bring back both lines, so all replacements of one conversion have to
    // form one undo step.
    QTest::keyClick(&f.memo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("乾\r\n乾"));
  }

  void charactersWithoutGbkFormsSurvive() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    // Passing the text through GBK would lose these characters. The emoji is also a surrogate pair
    // in QString, and Qt's own toPlainText() turns U+00A0 into an ordinary space, so text() has to
    // preserve it.
    const QString text = QStringLiteral("乾ö\U0001F600\u00A0乾");
    f.memo().setPlainText(text);
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("干ö\U0001F600\u00A0干"));
  }

  void twentyMegabytesConvertUnderTheBusyCursor() {
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n們=们\r\n"));
    // 20 MB of UTF-8 in lines of 60 characters, half of them Chinese.
    const QString line = QStringLiteral("他們很乾。abcdefghijklmnopqrstuvwxy").repeated(2) + u'\n';
    // A line has 10 Chinese characters of 3 bytes, 50 letters and the line break: 81 bytes. The
    // integer division gives 246,913 lines, 19,999,953 bytes in all.
    const qsizetype line_bytes = line.toUtf8().size();
    const QString text = line.repeated(20'000'000 / line_bytes);
    f.memo().setPlainText(text);

    int busy_edits = 0;
    // Connected after setPlainText, so loading the text is not counted. The signal arrives during
    // the edit itself, which lets the handler see the cursor in force at that moment.
    connect(f.memo().document(), &QTextDocument::contentsChange, this, [&] {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      if (cursor && cursor->shape() == Qt::WaitCursor) ++busy_edits;
    });
    f.press(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(busy_edits > 0);
    // The override cursor has to be taken off again once the conversion ends.
    QVERIFY(!QGuiApplication::overrideCursor());
    QString expected = text;
    // Both table entries are single characters, so plain replacements give the same result as the
    // conversion.
    expected.replace(u'們', u'们').replace(u'乾', u'干').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(f.memo().text(), expected);
  }

  // The form's own line, then where the user's table goes, in the user's
  // default folder (a home of the test's own, which holds no table).
  void missingTableShowsTheMessage() {
    FormFixture f;
    const QByteArray home = qgetenv("HOME");
    const QByteArray config_home = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty value for an unset variable too; this flag keeps the two apart when
    // restoring.
    const bool had_config_home = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(f.directory()));
    // With this variable unset, the user's folder falls back to .config under HOME, which now
    // points into the test's own folder.
    qunsetenv("XDG_CONFIG_HOME");
    f.memo().setPlainText(QStringLiteral("乾"));
    SeenBox box = MeetMessageBox([&] { f.press(Qt::Key_T, Qt::ControlModifier); });
    // The environment is restored before the first check, because a failing QVERIFY or QCOMPARE
    // returns from the slot at once and later tests would inherit the changed HOME.
    qputenv("HOME", home);
    if (had_config_home) qputenv("XDG_CONFIG_HOME", config_home);
    QVERIFY(box.shown);
    QCOMPARE(box.caption, Application::instance()->title());
    QCOMPARE(box.text, QString::fromStdString(f.directory()) +
                           QStringLiteral("Big5_GB.txt 文件不存在！\n请将转换表放在 ~/.config/fanjian/Big5_GB.txt，"
                                          "或运行 fanjian-make-table 生成。Put one there, or run fanjian-make-table."));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(f.memo().text(), QStringLiteral("乾"));
  }

  void unopenableTableShowsTheErrorBox() {
    FormFixture f;
    const std::string fifo = f.directory() + "Big5_GB.txt";
    // A FIFO exists under the table's name, so this is not the missing-table case. An ordinary
    // blocking open for reading would wait for a writer and hang the test.
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    f.memo().setPlainText(QStringLiteral("乾"));
    SeenBox box = MeetMessageBox([&] { f.press(Qt::Key_T, Qt::ControlModifier); });
    QVERIFY(box.shown);
    QCOMPARE(box.caption, Application::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(QString::fromStdString(fifo)));
    QCOMPARE(f.memo().text(), QStringLiteral("乾"));

    // The next Ctrl+T after the table is mended works.
    QCOMPARE(::unlink(fifo.c_str()), 0);
    // The same window and text are used again, which shows that the failed attempt leaves nothing
    // behind that blocks a later one.
    f.writeTable(QStringLiteral("乾=干\r\n"));
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("干"));
  }

  // A table dated ahead of the clock (unpacked in another time zone, from a
  // file server whose clock is ahead, touched) is read at once, without a box.
  void aTableDatedInTheFutureConverts_data() {
    QTest::addColumn<qint64>("seconds_ahead");
    QTest::newRow("two seconds") << qint64{2};
    QTest::newRow("an hour") << qint64{3600};
    constexpr qint64 k2100 = 4'102'444'800;  // 2100-01-01 00:00 UTC
    // Stored as a distance from now, since the test adds the current time back to each row's
    // value.
    QTest::newRow("the year 2100") << k2100 - QDateTime::currentSecsSinceEpoch();
  }

  void aTableDatedInTheFutureConverts() {
    QFETCH(qint64, seconds_ahead);
    FormFixture f;
    f.writeTable(QStringLiteral("乾=干\r\n"));
    const std::string table = f.directory() + "Big5_GB.txt";
    // utimensat takes the access time first and the modification time second; both are set ahead.
    const timespec times[2] = {{static_cast<time_t>(QDateTime::currentSecsSinceEpoch() + seconds_ahead), 0},
                               {static_cast<time_t>(QDateTime::currentSecsSinceEpoch() + seconds_ahead), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, table.c_str(), times, 0), 0);
    f.memo().setPlainText(QStringLiteral("乾"));
    const SeenBox box = MeetMessageBox([&] { f.press(Qt::Key_T, Qt::ControlModifier); });
    // No box is expected here: a SeenBox that recorded nothing keeps its empty text.
    QCOMPARE(box.text, QString());
    QCOMPARE(f.memo().text(), QStringLiteral("干"));
  }

  void noShortcutRunsWhileABoxIsOpen() {
    FormFixture f;
    QSignalSpy convert(f.form().ActBig5GB, &QAction::triggered);
    MeetMessageBox([&] {
      // Queued before ShowMessage, which returns only when the box closes; the timer then fires
      // inside the box's own event loop.
      QTimer::singleShot(0, [&] {
        // The box is open now: a Ctrl+T at the window does nothing.
        QTest::keyClick(&f.memo(), Qt::Key_T, Qt::ControlModifier);
      });
      ShowMessage(QStringLiteral("open"));
    });
    QCOMPARE(convert.count(), 0);
  }

  void anExceptionLeavingAHandlerShowsTheErrorBox_data() {
    QTest::addColumn<bool>("out_of_memory");
    QTest::addColumn<QString>("text");
    QTest::newRow("a failure") << false << "Table gone.";
    QTest::newRow("out of memory") << true << "Out of memory.";
  }
  void anExceptionLeavingAHandlerShowsTheErrorBox() {
    QFETCH(bool, out_of_memory);
    QFETCH(QString, text);
    FormFixture f;
    // Throws from event(), as a failing handler would. Events other than QEvent::User go to
    // QObject as usual, so only the one sent below throws.
    struct Thrower : QObject {
      bool out_of_memory = false;
      bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (out_of_memory) throw std::bad_alloc();
        throw std::runtime_error("Table gone");
      }
    } thrower;
    thrower.out_of_memory = out_of_memory;
    SeenBox box = MeetMessageBox([&] {
      // sendEvent delivers synchronously and does not take ownership, so the event can live on the
      // stack.
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(&thrower, &event);
    });
    QVERIFY(box.shown);
    QCOMPARE(box.caption, Application::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    // "Table gone" gains a full stop in the box, while std::bad_alloc is shown with a fixed text
    // instead of its what().
    QCOMPARE(box.text, text);
  }

  void titleFromTheExecutable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/fanjian" << "fanjian";
    // A name all in capitals keeps only its first one; "fanjian" and "Fan" stay as they are.
    QTest::newRow("upper case with extension") << "/opt/TOOL.EXE" << "Tool";
    // The folder is dropped before the cut, so the dot in "a.b" does not count.
    QTest::newRow("cut at the first dot") << "/a.b/x.tar.gz" << "x";
    QTest::newRow("no folder") << "Fan" << "Fan";
  }
  void titleFromTheExecutable() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutable(path), title);
  }

  void errorBoxTextRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A full stop is added when the last character sorts after '.'. 'd' does; '.' itself and '!'
    // (0x21 against 0x2E) do not. The Chinese 。 and ！ sort after it as well but are exempt, and an
    // empty message stays empty.
    QTest::newRow("letter") << "Failed" << "Failed.";
    QTest::newRow("dot") << "Failed." << "Failed.";
    QTest::newRow("exclamation sorts before '.'") << "Failed!" << "Failed!";
    QTest::newRow("Chinese") << "失败" << "失败.";
    QTest::newRow("Chinese full stop") << "文件被另一个进程使用。" << "文件被另一个进程使用。";
    QTest::newRow("Chinese exclamation") << "失败！" << "失败！";
    QTest::newRow("empty") << "" << "";
  }
  void errorBoxTextRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }
};

// The constructor adds the class to TestClasses() before main starts. The WindowTest object itself
// is created only when main runs the entry, by which time the Application exists.
RegisterTestClass<WindowTest> register_window_test;

}  // namespace fanjian::testing

#include "window_test.moc"
