// The window on a real X server with a real window manager: always on top,
// its outer frame, its caption as the window manager shows it, its message
// box above it, the keyboard focus, and a drop of files dragged from another
// program. Runs inside x11-session.sh (Xvfb and openbox); what the window
// manager sees is read with xprop, xwininfo and xdotool, and keys and the
// mouse go through the X server with xdotool.

#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/create_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

#include <sys/stat.h>

#ifndef FANJIAN_DRAG_SOURCE
#error "FANJIAN_DRAG_SOURCE must name the drag source program"
#endif

namespace fanjian {
namespace {

const QString kCaption = QStringLiteral("拖放文件获得文件名 Ctrl+T 繁转简-sabolin");

QProcessEnvironment ToolEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // xprop prints UTF8_STRING properties in the locale's encoding.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return environment;
}

// Runs a tool to its end. This program's event loop goes on meanwhile: the
// window must keep answering the X server, the window manager and the drag.
// False when the tool failed; `error` then says how.
bool RunTool(const QString& program, const QStringList& arguments, QString& output, QString& error) {
  QProcess process;
  process.setProcessEnvironment(ToolEnvironment());
  process.start(program, arguments);
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
    qWarning("%s %s did not finish", qPrintable(program), qPrintable(arguments.join(u' ')));
    process.kill();
    process.waitForFinished();
  }
  output = QString::fromUtf8(process.readAllStandardOutput());
  error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A tool that fails fails the test: what it would have reported is unknown.
QString Run(const QString& program, const QStringList& arguments) {
  QString output, error;
  if (!RunTool(program, arguments, output, error)) {
    const QByteArray message =
        QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(u' '), error).toLocal8Bit();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
  }
  return output;
}

QString Hex(WId id) {
  return QStringLiteral("0x") + QString::number(id, 16);
}

// xprop's "NAME(TYPE): window id # 0x1, 0x2" or "NAME(TYPE) = A, B" as items.
QStringList PropertyItems(const QString& line) {
  qsizetype start = line.indexOf(u'#');
  if (start < 0) start = line.indexOf(u'=');
  if (start < 0) return {};
  QStringList items = line.mid(start + 1).split(u',', Qt::SkipEmptyParts);
  for (QString& item : items) item = item.trimmed();
  return items;
}

// The client windows from bottom to top, as the window manager stacks them.
QList<WId> ClientStacking() {
  QList<WId> ids;
  for (const QString& item : PropertyItems(Run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"}))) {
    bool ok = false;
    const WId id = item.toULongLong(&ok, 0);
    if (ok) ids.append(id);
  }
  return ids;
}

bool StackedAbove(WId upper, WId lower) {
  const QList<WId> stacking = ClientStacking();
  const qsizetype up = stacking.indexOf(upper);
  const qsizetype low = stacking.indexOf(lower);
  return up >= 0 && low >= 0 && up > low;
}

// The first visible window of the program PID once it shows (20 s at most),
// or 0. xdotool's own --sync wait stops with BadWindow when any window goes
// away during its walk of the tree; this wait tries again instead.
WId VisibleWindowOf(qint64 pid) {
  WId id = 0;
  (void)QTest::qWaitFor(
      [&] {
        QString output, error;
        RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)}, output, error);
        id = output.section(u'\n', 0, 0).trimmed().toULongLong();
        return id != 0;
      },
      20000);
  return id;
}

WId ActiveWindow() {
  const QStringList items = PropertyItems(Run(QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"}));
  return items.isEmpty() ? 0 : items.front().toULongLong(nullptr, 0);
}

QStringList WindowState(WId id) {
  return PropertyItems(Run(QStringLiteral("xprop"), {"-id", Hex(id), "_NET_WM_STATE"}));
}

// The caption the window manager shows: _NET_WM_NAME.
QString WindowName(WId id) {
  const QString line = Run(QStringLiteral("xprop"), {"-id", Hex(id), "-notype", "_NET_WM_NAME"}).trimmed();
  const qsizetype first = line.indexOf(u'"');
  const qsizetype last = line.lastIndexOf(u'"');
  if (first < 0 || last <= first) return QStringLiteral("(no _NET_WM_NAME: %1)").arg(line);
  return line.mid(first + 1, last - first - 1);
}

// The client area on the screen, as xwininfo reports it.
QRect ClientRect(WId id) {
  const QString info = Run(QStringLiteral("xwininfo"), {"-id", Hex(id)});
  auto value = [&](const QString& label) {
    const qsizetype at = info.indexOf(label);
    if (at < 0) return -1;
    return info.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
  };
  return QRect(value(QStringLiteral("Absolute upper-left X:")), value(QStringLiteral("Absolute upper-left Y:")),
               value(QStringLiteral("Width:")), value(QStringLiteral("Height:")));
}

// The outer frame that the window manager draws, title bar and borders
// included: the client area grown by _NET_FRAME_EXTENTS (left, right, top,
// bottom).
QRect OuterFrame(WId id) {
  const QStringList extents = PropertyItems(Run(QStringLiteral("xprop"), {"-id", Hex(id), "_NET_FRAME_EXTENTS"}));
  if (extents.size() != 4) return {};
  return ClientRect(id).adjusted(-extents[0].toInt(), -extents[2].toInt(), extents[1].toInt(), extents[3].toInt());
}

// The window that holds `id` (for a client, the window manager's frame),
// and whether that is the root window.
WId ParentWindow(WId id, bool* is_root = nullptr) {
  const QString tree = Run(QStringLiteral("xwininfo"), {"-tree", "-id", Hex(id)});
  const QString label = QStringLiteral("Parent window id:");
  const qsizetype at = tree.indexOf(label);
  if (at < 0) return 0;
  const QString line = tree.mid(at + label.size()).section(u'\n', 0, 0).trimmed();
  if (is_root) *is_root = line.contains(QStringLiteral("(the root window)"));
  return line.section(u' ', 0, 0).toULongLong(nullptr, 0);
}

// A program of its own that shows an ordinary top-level window (the drag
// source, which drags `files` when pressed; drag_source's options may come
// first).
class OtherWindow {
 public:
  OtherWindow(const QRect& geometry, const QStringList& files = {}) {
    process_.setProcessEnvironment(ToolEnvironment());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--title"), QStringLiteral("ordinary window"), QStringLiteral("--geometry"),
                          QStringLiteral("%1,%2,%3,%4")
                              .arg(geometry.x())
                              .arg(geometry.y())
                              .arg(geometry.width())
                              .arg(geometry.height())};
    arguments += files;
    process_.start(QStringLiteral(FANJIAN_DRAG_SOURCE), arguments);
    if (!process_.waitForStarted()) return;
    id_ = VisibleWindowOf(process_.processId());
  }
  ~OtherWindow() {
    process_.kill();
    process_.waitForFinished();
  }

  WId id() const { return id_; }
  // What it has printed so far (one line for each drag that ended).
  QString output() {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    return output_;
  }

 private:
  QProcess process_;
  WId id_ = 0;
  QString output_;
};

// Counts the drag-enter events that reach a widget, to show that a drag got
// there.
class DragEnterCounter : public QObject {
 public:
  explicit DragEnterCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// What the test saw of the message box while it was open.
struct SeenBox {
  bool shown = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString window_name;
  bool above_form = false;
  bool closed_by_key = false;
};

class X11Test : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<TForm1> form_;

  WId formId() const { return form_->winId(); }

  // Asks the window manager once to activate the window, which is shown and
  // so managed, and waits until it is the active window (20 s at most).
  void activate(WId id) {
    QString output, error;
    RunTool(QStringLiteral("xdotool"), {"windowactivate", Hex(id)}, output, error);
    const bool active = QTest::qWaitFor([&] { return ActiveWindow() == id; }, 20000);
    QVERIFY2(active, qPrintable(QStringLiteral("window %1 did not become active: the active window is %2 (%3)")
                                    .arg(Hex(id), Hex(ActiveWindow()), error.trimmed())));
  }

  // Presses Ctrl+T at the focused window and meets the modal box that it
  // opens while the box runs its own event loop: a timer finds it, looks at
  // it, and closes it with the Enter key as a user would.
  SeenBox pressCtrlTAndMeetTheBox() {
    SeenBox seen;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
      QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      timer.stop();
      seen.shown = true;
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      if (!QTest::qWaitForWindowActive(box)) qWarning("the message box did not become active");
      const WId box_id = box->winId();
      seen.window_name = WindowName(box_id);
      seen.above_form = QTest::qWaitFor([&] { return StackedAbove(box_id, formId()); }, 5000);
      Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "Return"});
      seen.closed_by_key = QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 5000);
      if (box && box->isVisible()) box->reject();
    });
    timer.start();
    Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+t"});
    if (!QTest::qWaitFor([&] { return seen.shown && !QApplication::activeModalWidget(); }, 15000)) {
      qWarning("no message box came and went");
    }
    return seen;
  }

  // Drags from the middle of `source` onto the text box with the mouse, and
  // drops there. The pauses between the moves are a user's hand: the XDND
  // exchange between the two programs shows nothing outside them to wait on.
  void dragOntoTheTextBox(const OtherWindow& source) {
    const QPoint from = ClientRect(source.id()).center();
    const QPoint to = ClientRect(formId()).topLeft() + form_->Memo1->geometry().center();
    QStringList moves{"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                      "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
    // The drag starts on the way and the exchange with the window begins
    // only with pointer motion over it: move in steps.
    for (int step = 1; step <= 5; ++step) {
      const QPoint at = from + (to - from) * step / 5;
      moves += {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3"};
    }
    moves += {"mousemove", QString::number(to.x() + 3), QString::number(to.y() + 3), "sleep", "0.3", "mouseup", "1"};
    Run(QStringLiteral("xdotool"), moves);
  }

  // An ordinary window of another program is activated, then the form.
  void activateOtherThenForm(const OtherWindow& other) {
    activate(other.id());
    QTRY_VERIFY(!form_->isActiveWindow());
    activate(formId());
    QTRY_VERIFY(form_->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
  }

  // Once a box has closed, the form is on top and active again, and still
  // always on top.
  void checkOnTopAgain(const OtherWindow& other) {
    QTRY_VERIFY(form_->isActiveWindow());
    QTRY_VERIFY(StackedAbove(formId(), other.id()));
    QVERIFY(WindowState(formId()).contains(u"_NET_WM_STATE_ABOVE"));
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    activate(other.id());
    QTRY_VERIFY(!form_->isActiveWindow());
    QVERIFY(StackedAbove(formId(), other.id()));
  }

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    Application::instance()->setExecutableDirectoryForTesting(QFile::encodeName(folder_->path() + u'/').toStdString());
    form_ = CreateForm(Form1);
    Application::instance()->setMainWindow(form_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    form_.reset();
    folder_.reset();
  }

  void staysAboveAnActivatedWindow() {
    QTRY_VERIFY(WindowState(formId()).contains(u"_NET_WM_STATE_ABOVE"));
    // The other window overlaps the form, and is activated and raised.
    OtherWindow other(QRect(300, 100, 600, 400));
    QVERIFY(other.id() != 0);
    activate(other.id());
    Run(QStringLiteral("xdotool"), {"windowraise", Hex(other.id())});
    QTRY_COMPARE(ActiveWindow(), other.id());
    QTRY_VERIFY(!form_->isActiveWindow());
    QVERIFY(!WindowState(other.id()).contains(u"_NET_WM_STATE_ABOVE"));
    QTRY_VERIFY(StackedAbove(formId(), other.id()));
    QVERIFY(WindowState(formId()).contains(u"_NET_WM_STATE_ABOVE"));

    // A click on the form takes the focus back; it is still on top.
    const QPoint inside = ClientRect(formId()).center();
    Run(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(inside.x()), QString::number(inside.y()),
                                    "click", "1"});
    QTRY_VERIFY(form_->isActiveWindow());
    QVERIFY(StackedAbove(formId(), other.id()));
  }

  void outerFrameIsTheFormsSize() {
    QTRY_COMPARE(OuterFrame(formId()), kFormFrame);
    // The frame window itself has that geometry (openbox gives it no X border).
    bool is_root = true;
    const WId frame = ParentWindow(formId(), &is_root);
    QVERIFY(frame != 0 && !is_root);
    ParentWindow(frame, &is_root);
    QVERIFY(is_root);
    QCOMPARE(ClientRect(frame), kFormFrame);
    QCOMPARE(form_->frameGeometry(), kFormFrame);
  }

  void windowManagerShowsTheCaptionAsSet() {
    QCOMPARE(form_->windowTitle(), kCaption);
    QTRY_COMPARE(WindowName(formId()), kCaption);
  }

  void textBoxHasTheKeyboardFocus() {
    QTRY_VERIFY(form_->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "a", "b", "c"});
    QTRY_COMPARE(form_->Memo1->text(), QStringLiteral("abc"));

    // Away and back: the focus comes back to the text box.
    OtherWindow other(QRect(40, 460, 320, 240));
    QVERIFY(other.id() != 0);
    activate(other.id());
    QTRY_VERIFY(!form_->isActiveWindow());
    activate(formId());
    QTRY_VERIFY(form_->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "d"});
    QTRY_COMPARE(form_->Memo1->text(), QStringLiteral("abcd"));
  }

  void missingTableBoxStandsAboveTheWindow() {
    OtherWindow other(QRect(300, 100, 600, 400));
    QVERIFY(other.id() != 0);
    activateOtherThenForm(other);
    if (QTest::currentTestFailed()) return;

    const SeenBox seen = pressCtrlTAndMeetTheBox();
    QVERIFY(seen.shown);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.caption, Application::instance()->title());
    QCOMPARE(seen.window_name, Application::instance()->title());
    QCOMPARE(seen.text.section(u'\n', 0, 0), QDir(folder_->path()).filePath(QStringLiteral("Big5_GB.txt 文件不存在！")));
    QVERIFY2(seen.above_form, "the message box was not stacked above the always-on-top window");
    QVERIFY(seen.closed_by_key);
    checkOnTopAgain(other);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(form_->Memo1->text(), QString());
  }

  void errorBoxStandsAboveTheWindow() {
    // A table that cannot be opened: a FIFO, refused without blocking.
    const QString table = folder_->filePath(QStringLiteral("Big5_GB.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(table).constData(), 0600), 0);
    OtherWindow other(QRect(300, 100, 600, 400));
    QVERIFY(other.id() != 0);
    activateOtherThenForm(other);
    if (QTest::currentTestFailed()) return;
    Run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "x"});
    QTRY_COMPARE(form_->Memo1->text(), QStringLiteral("x"));

    const SeenBox seen = pressCtrlTAndMeetTheBox();
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, Application::instance()->title());
    QCOMPARE(seen.window_name, Application::instance()->title());
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(table));
    QVERIFY2(seen.above_form, "the error box was not stacked above the always-on-top window");
    QVERIFY(seen.closed_by_key);
    checkOnTopAgain(other);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(form_->Memo1->text(), QStringLiteral("x"));
  }

  void dropOfFilesDraggedFromAnotherProgram() {
    const QString files = folder_->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(files + QStringLiteral("/folder")));
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("淺.txt")}) {
      QFile file(files + u'/' + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("x\n");
    }
    OtherWindow source(QRect(40, 460, 320, 240),
                       {files + QStringLiteral("/a.txt"), files + QStringLiteral("/淺.txt"),
                        files + QStringLiteral("/folder")});
    QVERIFY(source.id() != 0);
    QTRY_VERIFY(WindowState(formId()).contains(u"_NET_WM_STATE_ABOVE"));

    dragOntoTheTextBox(source);

    QTRY_COMPARE(form_->windowTitle(), QStringLiteral("3"));
    QCOMPARE(form_->Memo1->text(), QStringLiteral("a.txt\r\n淺.txt\r\nfolder\r\n"));
    QTRY_COMPARE(WindowName(formId()), QStringLiteral("3"));
    // The source saw its drag end in a copy.
    QTRY_VERIFY(source.output().contains(QStringLiteral("drag ended: %1").arg(int(Qt::CopyAction))));
  }

  // A source that offers only a move may delete its files after the drop:
  // the window refuses it, and the text box does not take it either.
  void dragOfferingOnlyAMoveIsRefused() {
    const QString file = folder_->filePath(QStringLiteral("a.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    OtherWindow source(QRect(40, 460, 320, 240), {QStringLiteral("--move-only"), file});
    QVERIFY(source.id() != 0);
    QTRY_VERIFY(WindowState(formId()).contains(u"_NET_WM_STATE_ABOVE"));

    DragEnterCounter entered(form_->Memo1->viewport());
    dragOntoTheTextBox(source);
    QTRY_VERIFY(source.output().contains(QStringLiteral("drag ended: ")));
    QVERIFY2(entered.count() > 0, "the drag did not reach the text box");
    QCOMPARE(source.output().trimmed(), QStringLiteral("drag ended: %1").arg(int(Qt::IgnoreAction)));
    QCOMPARE(form_->windowTitle(), kCaption);
    QCOMPARE(form_->Memo1->text(), QString());
  }
};

}  // namespace
}  // namespace fanjian

int main(int argc, char** argv) {
  fanjian::Application application(argc, argv);
  fanjian::X11Test tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "x11_test.moc"
