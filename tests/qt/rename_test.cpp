// Ctrl+R and the text box's context menu, through real key events, real
// clicks on the menu and the boxes' own keys, on files in a folder of the
// test's own.

#include "qt/application.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace fanjian::testing {
namespace {

// A box that the action opens, answered with a key press on it.
SeenBox AnswerBox(const std::function<void()>& action, Qt::Key key) {
  SeenBox seen;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen.shown) return;
    seen = {true, box->windowTitle(), box->text(), box->icon()};
    QTest::keyClick(box, key);
  });
  timer.start();
  action();
  timer.stop();
  return seen;
}

// The boxes that the action opens one after another, each answered with
// the next of `keys`; `before` runs as each box shows, before its key.
std::vector<SeenBox> AnswerBoxes(const std::function<void()>& action, const std::vector<Qt::Key>& keys,
                                 const std::function<void(std::size_t)>& before) {
  std::vector<SeenBox> seen;
  QPointer<QMessageBox> last;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last || seen.size() >= keys.size()) return;
    last = box;
    seen.push_back({true, box->windowTitle(), box->text(), box->icon()});
    before(seen.size() - 1);
    QTest::keyClick(box, keys[seen.size() - 1]);
  });
  timer.start();
  action();
  timer.stop();
  return seen;
}

struct SeenMenu {
  QStringList entries;  // "text\tshortcut", '-' for a separator, "(off)" after a disabled one
  QPoint place;
};

// Opens the text box's menu with a context-menu event of `reason` and
// clicks the entry whose text is `chosen` (or closes the menu with Escape).
SeenMenu UseMenu(FormFixture& f, QContextMenuEvent::Reason reason, const QString& chosen) {
  SeenMenu seen;
  bool met = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || met || !menu->isVisible()) return;
    met = true;
    seen.place = menu->pos();
    QAction* target = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        seen.entries << QStringLiteral("-");
        continue;
      }
      QString entry = action->text();
      if (!action->shortcut().isEmpty()) entry += u'\t' + action->shortcut().toString();
      if (!action->isEnabled()) entry += QStringLiteral("(off)");
      seen.entries << entry;
      if (action->text() == chosen) target = action;
    }
    if (target) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
  });
  timer.start();
  QWidget* viewport = f.memo().viewport();
  const QPoint at = reason == QContextMenuEvent::Mouse ? QPoint(20, 20) : f.memo().cursorRect().center();
  QContextMenuEvent event(reason, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  timer.stop();
  return seen;
}

class RenameTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    files_ = std::make_unique<QTemporaryDir>();
    QVERIFY(files_->isValid());
  }

  // Ctrl+T turns the dropped traditional names simplified, Ctrl+R asks and
  // renames them on OK (Return); a second Ctrl+R starts from the new names.
  void ctrlRRenamesTheDroppedFilesToTheLinesAfterOk() {
    FormFixture f;
    f.writeTable(QStringLiteral("們=们\r\n間=间\r\n"));
    f.form().WMDropFiles({file("他們.txt"), file("a.txt"), file("時間.txt")});
    f.press(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.memo().text(), QStringLiteral("他们.txt\r\na.txt\r\n時间.txt\r\n"));

    const SeenBox asked = AnswerBox([&] { f.press(Qt::Key_R, Qt::ControlModifier); }, Qt::Key_Return);
    QVERIFY(asked.shown);
    QCOMPARE(asked.caption, QStringLiteral("重命名"));
    QCOMPARE(asked.text, QStringLiteral("将 2 项改名：\n他們.txt → 他们.txt\n時間.txt → 時间.txt"));
    QCOMPARE(names(), QStringList({"a.txt", "他们.txt", "時间.txt"}));
    QCOMPARE(f.form().windowTitle(), QStringLiteral("3"));

    f.memo().setText(QStringLiteral("他们.txt\r\nb.txt\r\n時间.txt\r\n"));
    QVERIFY(AnswerBox([&] { f.press(Qt::Key_R, Qt::ControlModifier); }, Qt::Key_Return).shown);
    QCOMPARE(names(), QStringList({"b.txt", "他们.txt", "時间.txt"}));
  }

  void escapeCancelsAndNothingIsRenamed() {
    FormFixture f;
    f.form().WMDropFiles({file("們.txt")});
    f.memo().setText(QStringLiteral("们.txt\r\n"));
    const SeenBox asked = AnswerBox([&] { f.press(Qt::Key_R, Qt::ControlModifier); }, Qt::Key_Escape);
    QCOMPARE(asked.caption, QStringLiteral("重命名"));
    QCOMPARE(names(), QStringList({"們.txt"}));
  }

  // Each refusal comes in the application's message box, and nothing is renamed.
  void aPlanThatCannotBeCarriedOutGivesItsMessage() {
    FormFixture f;
    f.form().WMDropFiles({file("1.txt"), file("2.txt")});
    file("taken.txt");
    const struct {
      QString text;
      QString message;
    } cases[] = {
        {"x.txt\r\n", "框中有 1 行，拖放的是 2 项：行数须与项数相同。没有改名。"},
        {"x.txt\r\ntaken.txt\r\n", "第 2 行的“taken.txt”已经存在。没有改名。"},
        {"x/y\r\n2.txt\r\n", "第 1 行“x/y”不能作文件名。没有改名。"},
    };
    for (const auto& c : cases) {
      f.memo().setText(c.text);
      const SeenBox seen = AnswerBox([&] { f.press(Qt::Key_R, Qt::ControlModifier); }, Qt::Key_Return);
      QCOMPARE(seen.caption, Application::instance()->title());
      QCOMPARE(seen.text, c.message);
      QCOMPARE(names(), QStringList({"1.txt", "2.txt", "taken.txt"}));
    }
  }

  // A file that goes while the box asks: its rename fails, the others are
  // made, and the next box lists it with the system's reason.
  void aRenameThatFailsIsListedAndTheOthersAreMade() {
    FormFixture f;
    f.form().WMDropFiles({file("1.txt"), file("2.txt"), file("3.txt")});
    f.memo().setText(QStringLiteral("一.txt\r\n二.txt\r\n三.txt\r\n"));
    const std::vector<SeenBox> seen = AnswerBoxes([&] { f.press(Qt::Key_R, Qt::ControlModifier); },
                                                  {Qt::Key_Return, Qt::Key_Return}, [&](std::size_t box) {
                                                    if (box == 0) QFile::remove(files_->filePath("2.txt"));
                                                  });
    QCOMPARE(seen.size(), 2u);
    QCOMPARE(seen[0].caption, QStringLiteral("重命名"));
    QCOMPARE(seen[1].caption, Application::instance()->title());
    QCOMPARE(seen[1].text.section(u'\n', 0, 1),
             QStringLiteral("2 项已改名，1 项没能改名：\n2.txt → 二.txt：") + QString::fromLocal8Bit(strerror(ENOENT)));
    QCOMPARE(names(), QStringList({"一.txt", "三.txt"}));
  }

  void ctrlRWithoutADropDoesNothing() {
    FormFixture f;
    f.type(QStringLiteral("a.txt"));
    const SeenBox seen = AnswerBox([&] { f.press(Qt::Key_R, Qt::ControlModifier); }, Qt::Key_Escape);
    QVERIFY(!seen.shown);
    QCOMPARE(f.memo().text(), QStringLiteral("a.txt"));
  }

  // The menu: the box's own editing entries, then 繁转简, and after a drop
  // the rename; its entries run the same commands as the keys.
  void theContextMenuRunsTheWindowsCommands() {
    FormFixture f;
    f.writeTable(QStringLiteral("們=们\r\n"));
    f.memo().setText(QStringLiteral("們"));
    SeenMenu seen = UseMenu(f, QContextMenuEvent::Mouse, QStringLiteral("繁转简"));
    QCOMPARE(seen.entries.mid(seen.entries.size() - 2), QStringList({"-", "繁转简\tCtrl+T"}));
    QVERIFY2(seen.entries.contains(QStringLiteral("Select All\tCtrl+A")) ||
                 seen.entries.contains(QStringLiteral("全选\tCtrl+A")),
             qPrintable(seen.entries.join(u'|')));
    QCOMPARE(f.memo().text(), QStringLiteral("们"));

    f.form().WMDropFiles({file("們.txt")});
    f.memo().setText(QStringLiteral("们.txt\r\n"));
    SeenBox asked;
    QTimer::singleShot(0, [&] {
      asked = AnswerBox([&] { seen = UseMenu(f, QContextMenuEvent::Keyboard, QStringLiteral("按框中的名字重命名")); },
                        Qt::Key_Return);
    });
    QTRY_VERIFY_WITH_TIMEOUT(asked.shown, 5000);
    QCOMPARE(seen.entries.mid(seen.entries.size() - 4),
             QStringList({"-", "繁转简\tCtrl+T", "按框中的名字重命名\tCtrl+R", "文件内容繁转简"}));
    QCOMPARE(names(), QStringList({"们.txt"}));
    // From the keyboard, the menu opens at the caret.
    const QPoint caret = f.memo().viewport()->mapToGlobal(f.memo().cursorRect().center());
    QVERIFY2((seen.place - caret).manhattanLength() < 40, qPrintable(QStringLiteral("menu at %1,%2, caret at %3,%4")
                                                                         .arg(seen.place.x())
                                                                         .arg(seen.place.y())
                                                                         .arg(caret.x())
                                                                         .arg(caret.y())));
  }

  // The menu's conversion of the dropped files' contents, folders' files
  // included: Escape at its question converts nothing; OK (Return) converts
  // them in place, reports the counts and the file refused, and leaves the
  // box's text as it was.
  void theMenuConvertsTheDroppedFilesContentsAfterOk() {
    FormFixture f;
    f.writeTable(QStringLiteral("們=们\r\n"));
    QVERIFY(QDir(files_->path()).mkpath(QStringLiteral("資料/下")));
    const QByteArray gbk("\xCB\xFB\x82\x83");  // 他們 in GBK: no UTF-8
    f.form().WMDropFiles({write("a.txt", "他們"), write("same.txt", "abc"), write("gbk.txt", gbk),
                          QFile::encodeName(files_->filePath(QStringLiteral("資料")))});
    write("資料/下/b.txt", "們");
    write("資料/zero.dat", QByteArray("們\0", 4));
    const QString listed = f.memo().text();
    const QString question = QStringLiteral("将 5 个文件的内容繁转简：就地改写，各自保持原来的编码。");

    // A box after Escape (there should be none) is answered too, so that
    // the test goes on to say so.
    std::vector<SeenBox> asked;
    bool done = false;
    QTimer::singleShot(0, [&] {
      asked = AnswerBoxes([&] { UseMenu(f, QContextMenuEvent::Mouse, QStringLiteral("文件内容繁转简")); },
                          {Qt::Key_Escape, Qt::Key_Escape}, [](std::size_t) {});
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked[0].caption, QStringLiteral("文件内容繁转简"));
    QCOMPARE(asked[0].text, question);
    QCOMPARE(read("a.txt"), QByteArray("他們"));
    QCOMPARE(read("資料/下/b.txt"), QByteArray("們"));

    std::vector<SeenBox> seen;
    QTimer::singleShot(0, [&] {
      seen = AnswerBoxes([&] { UseMenu(f, QContextMenuEvent::Mouse, QStringLiteral("文件内容繁转简")); },
                         {Qt::Key_Return, Qt::Key_Return}, [](std::size_t) {});
    });
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2u, 5000);
    QCOMPARE(seen[0].text, question);
    QCOMPARE(seen[1].caption, Application::instance()->title());
    QCOMPARE(seen[1].text.section(u'\n', 0, 1),
             QStringLiteral("已转换 2 个文件，1 个没有变化，1 个被拒绝，1 个不是文本，跳过。\n没有转换："));
    QVERIFY2(seen[1].text.section(u'\n', 2).startsWith(files_->filePath(QStringLiteral("gbk.txt")) +
                                                        QStringLiteral(": not UTF-8 at byte 1")),
             qPrintable(seen[1].text));
    QCOMPARE(read("a.txt"), QByteArray("他们"));
    QCOMPARE(read("資料/下/b.txt"), QByteArray("们"));
    QCOMPARE(read("same.txt"), QByteArray("abc"));
    QCOMPARE(read("gbk.txt"), gbk);
    QCOMPARE(read("資料/zero.dat"), QByteArray("們\0", 4));
    QCOMPARE(f.memo().text(), listed);
  }

  // Without a table, OK gives the box that Ctrl+T gives, and nothing is
  // converted.
  void withoutATableTheConversionShowsCtrlTsBox() {
    FormFixture f;
    const QByteArray home = qgetenv("HOME");
    const QByteArray config_home = qgetenv("XDG_CONFIG_HOME");
    const bool had_config_home = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(f.directory()));
    qunsetenv("XDG_CONFIG_HOME");
    f.form().WMDropFiles({write("a.txt", "們")});
    const SeenBox ctrl_t = MeetMessageBox([&] { f.press(Qt::Key_T, Qt::ControlModifier); });
    std::vector<SeenBox> seen;
    QTimer::singleShot(0, [&] {
      seen = AnswerBoxes([&] { UseMenu(f, QContextMenuEvent::Mouse, QStringLiteral("文件内容繁转简")); },
                         {Qt::Key_Return, Qt::Key_Return}, [](std::size_t) {});
    });
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2u, 5000);
    qputenv("HOME", home);
    if (had_config_home) qputenv("XDG_CONFIG_HOME", config_home);
    QVERIFY(ctrl_t.shown);
    QVERIFY(ctrl_t.text.contains(QStringLiteral("Big5_GB.txt 文件不存在！")));
    QCOMPARE(seen[1].caption, ctrl_t.caption);
    QCOMPARE(seen[1].text, ctrl_t.text);
    QCOMPARE(seen[1].icon, ctrl_t.icon);
    QCOMPARE(read("a.txt"), QByteArray("們"));
  }

 private:
  QByteArray write(const char* name, const QByteArray& bytes) const {
    QFile out(files_->filePath(QString::fromUtf8(name)));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write %s", name);
    return QFile::encodeName(out.fileName());
  }
  QByteArray read(const char* name) const {
    QFile in(files_->filePath(QString::fromUtf8(name)));
    if (!in.open(QIODevice::ReadOnly)) return "(cannot read)";
    return in.readAll();
  }
  QByteArray file(const QString& name) const {
    QFile out(files_->filePath(name));
    if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
    return QFile::encodeName(out.fileName());
  }
  QStringList names() const { return QDir(files_->path()).entryList(QDir::Files, QDir::Name); }

  std::unique_ptr<QTemporaryDir> files_;
};

const RegisterTestClass<RenameTest> registered;

}  // namespace
}  // namespace fanjian::testing

#include "rename_test.moc"
