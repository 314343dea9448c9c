#include "qt/application.h"

#include "app/table_locator.h"
#include "app/window_texts.h"
#include "qt/message_box.h"
#include "qt/wide_text.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLocale>


namespace fanjian {
namespace {

void LowerCase(std::u16string& text) {
  const QString lower = FromWide(text).toLower();
  text.assign(View(lower));
}

// The title from the real executable's name; Qt's own path of it is empty
// where a folder's name is not valid UTF-8.
QString ExecutableTitle() {
  try {
    return TitleFromExecutable(QFile::decodeName(QByteArray::fromStdString(ExecutableFile().native())));
  } catch (const std::exception&) {
    return TitleFromExecutable(QCoreApplication::applicationFilePath());
  }
}

}  // namespace

// The rules are the app layer's (app/window_texts.h), shared with the Windows window.
QString TitleFromExecutable(const QString& path) {
  return FromWide(fanjian::TitleFromExecutable(View(path), u"/", LowerCase));
}

QString ErrorBoxText(const QString& message) { return FromWide(fanjian::ErrorBoxText(View(message))); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv), title_(ExecutableTitle()) {
  // Qt's own texts in the user's language (qtbase_zh_CN.qm for zh_CN), where
  // Qt's translations are installed. The program's own texts are its own.
  if (toolkit_translator_.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&toolkit_translator_);
  }
}

Application* Application::instance() {
  auto* application = qobject_cast<Application*>(QCoreApplication::instance());
  if (!application) qFatal("fanjian: no fanjian::Application is running");
  return application;
}

const platform::Path& Application::executableDirectory() {
  if (executable_directory_.empty()) executable_directory_ = fanjian::ExecutableFolder();
  return executable_directory_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = true;
  RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void ShowMessage(const QString& text) {
  Application* app = Application::instance();
  RunMessageBox(app->mainWindow(), app->title(), QMessageBox::NoIcon, text);
}

bool AskOkCancel(const QString& caption, const QString& text) {
  return RunMessageBox(Application::instance()->mainWindow(), caption, QMessageBox::NoIcon, text,
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

QString MissingTableBoxText(const std::string& message) {
  const QString table = QString::fromStdString(ShownUserTableFolder() + "/" + std::string(kTableFileName));
  return QString::fromStdString(message) + u'\n' +
         QStringLiteral("请将转换表放在 %1，或运行 fanjian-make-table 生成。Put one there, or run fanjian-make-table.")
             .arg(table);
}

void ShowErrorBox(const QString& message) {
  Application* app = Application::instance();
  RunMessageBox(app->mainWindow(), app->title(), QMessageBox::Critical, ErrorBoxText(message));
}

void ShowCurrentException() noexcept {
  try {
    ShowErrorBox(QString::fromUtf8(CurrentExceptionMessage()));
  } catch (...) {
    // Showing the box failed too (no memory left for it): nothing more to do.
  }
}

}  // namespace fanjian
