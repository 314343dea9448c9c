#include "window/application.h"

#include "window/message_box.h"

#include <QFileInfo>

#include <new>

namespace fanjian {

QString TitleFromExecutable(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(TitleFromExecutable(QCoreApplication::applicationFilePath())),
      executable_directory_(QFile::encodeName(QCoreApplication::applicationDirPath() + u'/').toStdString()) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } catch (const std::exception& error) {
    showException(error);
  }
  return true;
}

void Application::showException(const std::exception& error) {
  ShowErrorBox(QString::fromUtf8(error.what()));
}

void ShowMessage(const QString& text) {
  RunMessageBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& message) {
  RunMessageBox(QMessageBox::Critical, ErrorBoxText(message));
}

}  // namespace fanjian
