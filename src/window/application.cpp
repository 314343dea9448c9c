/*
 * Supplies the title, the executable's folder and the message boxes, and wraps event delivery.
 * notify passes each event through RunHandler; ShowException picks the words for an exception and
 * hands them to ShowErrorBox, where ErrorBoxText settles the final dot.
 */
#include "window/application.h"

#include "conversion/file_names.h"
#include "window/message_box.h"

#include <QFile>

#include <new>

namespace fanjian {
namespace {

// The title from the real executable's name; Qt's own path of it is empty
// where a folder's name is not valid UTF-8.
QString ExecutableTitle() {
  try {
    return TitleFromExecutable(QFile::decodeName(QByteArray::fromStdString(ExecutablePath())));
  } catch (const std::exception&) {
    return TitleFromExecutable(QCoreApplication::applicationFilePath());
  }
}

}  // namespace

QString TitleFromExecutable(const QString& path) {
  // Without a '/' lastIndexOf gives -1, so the name starts at 0 and the whole path is used.
  // "/opt/MY.Tool.bin" gives "MY.Tool.bin", then "MY", then "My".
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
  // "Out of memory" gains a dot; "Done!" does not, as '!' sorts before '.', nor does a text that
  // already ends in one.
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv), title_(ExecutableTitle()) {}

Application* Application::instance() {
  auto* application = qobject_cast<Application*>(QCoreApplication::instance());
  if (!application) qFatal("fanjian: no fanjian::Application is running");
  return application;
}

const std::string& Application::executableDirectory() {
  // Empty stands for not yet found: if the lookup raises, the next call tries again.
  if (executable_directory_.empty()) executable_directory_ = ExecutableDirectory();
  return executable_directory_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Stays true when the receiver raises, so the failed event counts as handled.
  bool handled = true;
  RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void ShowMessage(const QString& text) {
  RunMessageBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& message) {
  RunMessageBox(QMessageBox::Critical, ErrorBoxText(message));
}

void ShowException(const std::exception& error) {
  // The what() of bad_alloc is worded by the standard library, so a fixed text is shown for it.
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } else {
    ShowErrorBox(QString::fromUtf8(error.what()));
  }
}

}  // namespace fanjian
