// The application layer: what the program takes from its platform besides the
// window itself. The application title, the two message boxes, and the
// boundary that turns an exception leaving an event handler into the error box.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <string>

class QWidget;

namespace fanjian {

// The title derived from the executable's path: the part after the last '/',
// cut before its first '.', everything after the first character in lower
// case ("TOOL.EXE" gives "Tool").
QString TitleFromExecutable(const QString& path);

// The error box's text: one '.' is appended when the message is not empty and
// its last character sorts after '.'.
QString ErrorBoxText(const QString& message);

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  static Application* instance() { return static_cast<Application*>(QCoreApplication::instance()); }

  // The caption of every message box.
  const QString& title() const { return title_; }

  // The folder of the executable, ending in '/', as bytes of the file system.
  const std::string& executableDirectory() const { return executable_directory_; }
  void setExecutableDirectoryForTesting(std::string directory) { executable_directory_ = std::move(directory); }

  // An exception that leaves an event handler ends that handler and shows the
  // error box; the event loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;

  void showException(const std::exception& error);

  // The window that the message boxes belong to.
  QWidget* mainWindow() const { return main_window_; }
  void setMainWindow(QWidget* window) { main_window_ = window; }

 private:
  QString title_;
  std::string executable_directory_;
  QPointer<QWidget> main_window_;
};

// A modal box over the main window: the title as caption, `text`, no icon, OK.
void ShowMessage(const QString& text);
// The same with the critical icon and ErrorBoxText's rule.
void ShowErrorBox(const QString& message);

}  // namespace fanjian
