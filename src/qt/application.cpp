#include "qt/application.h"

#include "app/executable_folder.h"
#include "app/window_texts.h"
#include "qt/message_box.h"

#include <QFile>

#include <new>

namespace fanjian {
namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromWide(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

void LowerCase(std::u16string& text) {
  const QString lower = FromWide(text).toLower();
  text.assign(View(lower));
}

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

// The rules are the engine's, shared with the Windows window.
QString TitleFromExecutable(const QString& path) {
  return FromWide(fanjian::TitleFromExecutable(View(path), u"/", LowerCase));
}

QString ErrorBoxText(const QString& message) { return FromWide(fanjian::ErrorBoxText(View(message))); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv), title_(ExecutableTitle()) {}

Application* Application::instance() {
  auto* application = qobject_cast<Application*>(QCoreApplication::instance());
  if (!application) qFatal("fanjian: no fanjian::Application is running");
  return application;
}

const std::string& Application::executableDirectory() {
  if (executable_directory_.empty()) executable_directory_ = ExecutableDirectory();
  return executable_directory_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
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
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } else {
    ShowErrorBox(QString::fromUtf8(error.what()));
  }
}

}  // namespace fanjian
