/*
 * Sets up a shown window over a temporary table folder, drives its text box with synthetic key
 * events and answers the modal boxes that result. The application learns the folder before the
 * form is created. A modal box blocks the action that opened it, so a timer firing inside the
 * box's own event loop reads and closes it. Test classes put runners in one shared list, which
 * main walks later.
 */
#include "window_fixture.h"

#include "qt/application.h"
#include "qt/create_form.h"

#include <QApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace fanjian::testing {

FormFixture::FormFixture() {
  // folder_ is declared before form_, so it already exists here and is deleted only after the form
  // is gone.
  Application::instance()->setExecutableDirectoryForTesting(directory());
  form_ = CreateForm(Form1);
  Application::instance()->setMainWindow(form_.get());
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowExposed(form_.get())) qWarning("the window was not exposed");
  form_->Memo1->setFocus();
}

std::string FormFixture::directory() const {
  return QFile::encodeName(folder_.path() + u'/').toStdString();
}

void FormFixture::writeTable(const QString& utf8_lines) const {
  QStringEncoder gbk("GBK");
  QFile file(folder_.path() + QStringLiteral("/Big5_GB.txt"));
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the table");
  file.write(gbk.encode(utf8_lines));
}

void FormFixture::type(const QString& text) {
  QTest::keyClicks(form_->Memo1, text);
}

void FormFixture::press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool auto_repeat) {
  if (!auto_repeat) {
    QTest::keyClick(form_->Memo1, key, modifiers);
    return;
  }
  // QTest has no auto-repeat; these are the events the platform sends for one.
  QWidget* target = form_->Memo1;
  QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, QString(), true);
  QApplication::sendEvent(target, &override);
  QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), true);
  QApplication::sendEvent(target, &down);
}

std::vector<std::function<int(int, char**)>>& TestClasses() {
  // Built on first use, so registering objects in other source files can add to it during static
  // initialisation.
  static std::vector<std::function<int(int, char**)>> classes;
  return classes;
}

SeenBox MeetMessageBox(const std::function<void()>& action) {
  SeenBox seen;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Only the first box is met, so an action may open just one; a second would keep it waiting.
    if (!box || seen.shown) return;
    seen = {true, box->windowTitle(), box->text(), box->icon()};
    box->accept();
  });
  timer.start();
  action();
  timer.stop();
  return seen;
}

}  // namespace fanjian::testing
