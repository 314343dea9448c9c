// Ctrl+T and Ctrl+A with the keyboard layouts users have, on a real X
// server: a layout without Latin letters (Russian, Greek) matches them by the
// keys' positions; a keyboard with a Latin layout beside it gives the Latin
// letter, as before. Runs inside x11-session.sh; the layout is set with
// setxkbmap and keys go through the X server by their key codes (xdotool).

#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/create_form.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace fanjian {
namespace {

// X key codes of keys on a US layout.
constexpr int kKeyT = 28;
constexpr int kKeyA = 38;
constexpr int kKeyR = 27;
constexpr int kKeyK = 45;  // T on a Dvorak layout
constexpr int kKey1 = 10;

// Runs a tool to its end while this program's event loop goes on.
bool Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
             process.readAllStandardError().constData());
    return false;
  }
  return true;
}

// Presses the key of `key_code` with the modifier keys held.
bool PressKeyCode(int key_code, const QStringList& modifiers) {
  QStringList arguments;
  for (const QString& modifier : modifiers) arguments += {QStringLiteral("keydown"), modifier};
  arguments += {QStringLiteral("key"), QString::number(key_code)};
  for (const QString& modifier : modifiers) arguments += {QStringLiteral("keyup"), modifier};
  return Run(QStringLiteral("xdotool"), arguments);
}

class X11KeyboardTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir folder_;
  std::unique_ptr<TForm1> form_;

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    QFile table(folder_.filePath(QStringLiteral("Big5_GB.txt")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(QStringEncoder("GBK").encode(QStringLiteral("乾=干\r\n")));
    table.close();
    Application::instance()->setExecutableDirectoryForTesting(QFile::encodeName(folder_.path() + u'/').toStdString());
    form_ = CreateForm(Form1);
    Application::instance()->setMainWindow(form_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanupTestCase() {
    form_.reset();
    Run(QStringLiteral("setxkbmap"), {"-layout", "us"});
  }

  void shortcutsByLayout_data() {
    QTest::addColumn<QStringList>("layout");    // setxkbmap's arguments
    QTest::addColumn<QString>("typed");         // what the T key types alone
    QTest::addColumn<int>("key_code");          // pressed with Ctrl
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QString>("action");        // the action that runs, if any

    const QStringList ctrl{"Control_L"};
    const QStringList us{"-layout", "us"};
    const QStringList ru{"-layout", "ru"};
    const QStringList gr{"-layout", "gr"};
    const QStringList ru_us{"-layout", "ru,us"};
    const QStringList ru_dvorak{"-layout", "ru,us", "-variant", ",dvorak"};
    QTest::newRow("us: T") << us << "t" << kKeyT << ctrl << "ActBig5GB";
    QTest::newRow("us: A") << us << "t" << kKeyA << ctrl << "ActSelectAll";
    QTest::newRow("ru only: the T key") << ru << "е" << kKeyT << ctrl << "ActBig5GB";
    QTest::newRow("ru only: the A key") << ru << "е" << kKeyA << ctrl << "ActSelectAll";
    QTest::newRow("ru only: the R key") << ru << "е" << kKeyR << ctrl << "";
    QTest::newRow("ru only: Ctrl+Shift") << ru << "е" << kKeyT << QStringList{"Control_L", "Shift_L"} << "";
    QTest::newRow("ru only: Alt") << ru << "е" << kKeyT << QStringList{"Alt_L"} << "";
    QTest::newRow("gr only: the T key") << gr << "τ" << kKeyT << ctrl << "ActBig5GB";
    QTest::newRow("gr only: the A key") << gr << "τ" << kKeyA << ctrl << "ActSelectAll";
    QTest::newRow("ru with us: the T key") << ru_us << "е" << kKeyT << ctrl << "ActBig5GB";
    QTest::newRow("ru with us: the A key") << ru_us << "е" << kKeyA << ctrl << "ActSelectAll";
    // The Latin layout's letters win over the positions: Dvorak's T is
    // where a US layout has K, and its Y where US has T.
    QTest::newRow("ru with Dvorak: its T") << ru_dvorak << "е" << kKeyK << ctrl << "ActBig5GB";
    QTest::newRow("ru with Dvorak: US T, its Y") << ru_dvorak << "е" << kKeyT << ctrl << "";
  }

  void shortcutsByLayout() {
    QFETCH(QStringList, layout);
    QFETCH(QString, typed);
    QFETCH(int, key_code);
    QFETCH(QStringList, modifiers);
    QFETCH(QString, action);

    QVERIFY(Run(QStringLiteral("setxkbmap"), layout));
    // The T key alone types the layout's letter: ordinary typing stays the
    // text box's. Once it has arrived, the window knows the layout.
    form_->Memo1->clear();
    QVERIFY(PressKeyCode(kKeyT, {}));
    QTRY_COMPARE(form_->Memo1->text(), typed);

    form_->Memo1->setPlainText(QStringLiteral("乾 x"));
    QTextCursor cursor = form_->Memo1->textCursor();
    cursor.setPosition(1);
    form_->Memo1->setTextCursor(cursor);
    QSignalSpy convert(form_->ActBig5GB, &QAction::triggered);
    QSignalSpy select(form_->ActSelectAll, &QAction::triggered);
    QVERIFY(PressKeyCode(key_code, modifiers));
    if (action == u"ActBig5GB") {
      QTRY_COMPARE(convert.count(), 1);
      QCOMPARE(form_->Memo1->text(), QStringLiteral("干 x"));
    } else if (action == u"ActSelectAll") {
      QTRY_COMPARE(select.count(), 1);
      QCOMPARE(form_->Memo1->textCursor().selectionStart(), 0);
      QCOMPARE(form_->Memo1->textCursor().selectionEnd(), 3);
    } else {
      // The 1 key types "1" in every layout here; once it has arrived, the
      // key before it has been handled too.
      QVERIFY(PressKeyCode(kKey1, {}));
      QTRY_VERIFY(form_->Memo1->text().contains(u'1'));
      QVERIFY(form_->Memo1->text().startsWith(u'乾'));
    }
    QCOMPARE(convert.count(), action == u"ActBig5GB" ? 1 : 0);
    QCOMPARE(select.count(), action == u"ActSelectAll" ? 1 : 0);
  }
};

}  // namespace
}  // namespace fanjian

int main(int argc, char** argv) {
  fanjian::Application application(argc, argv);
  fanjian::X11KeyboardTest tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "x11_keyboard_test.moc"
