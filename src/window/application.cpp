#include "window/application.h"

#include "window/message_box.h"

#include "conversion/window_texts.h"

#include <QFileInfo>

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

}  // namespace

// The rules are the engine's, shared with the Windows window.
QString TitleFromExecutable(const QString& path) {
  return FromWide(fanjian::TitleFromExecutable(View(path), u"/", LowerCase));
}

QString ErrorBoxText(const QString& message) { return FromWide(fanjian::ErrorBoxText(View(message))); }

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
