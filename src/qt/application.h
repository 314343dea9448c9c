// The application layer: what the program takes from its platform besides the
// window itself. The application title, the executable's folder, the two
// message boxes, the toolkit's own texts in the user's language, and the one
// policy that turns an exception leaving a handler into the error box.
#pragma once

#include "app/program_place.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTranslator>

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
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  // The running application object; the program's code runs inside one.
  static Application* instance();

  // The caption of every message box.
  const QString& title() const { return title_; }

  // The folder of the real executable, ending in '/', as bytes of the file
  // system (a folder's name need not be valid UTF-8). Found at the first call;
  // throws when it cannot be found.
  const platform::Path& executableDirectory();
  void setExecutableDirectoryForTesting(platform::Path directory) { executable_directory_ = std::move(directory); }

  // An exception that leaves an event handler ends that handler and shows the
  // error box; the event loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;

  // The window that the message boxes belong to.
  QWidget* mainWindow() const { return main_window_; }
  void setMainWindow(QWidget* window) { main_window_ = window; }

  // True when Qt's own texts (the text box's context menu, the boxes'
  // buttons) follow the user's locale through Qt's translations.
  bool toolkitTranslated() const { return !toolkit_translator_.isEmpty(); }

 private:
  QTranslator toolkit_translator_;
  QString title_;
  platform::Path executable_directory_;
  QPointer<QWidget> main_window_;
};

// A modal box over the main window: the title as caption, `text`, no icon, OK.
void ShowMessage(const QString& text);
// A modal box over the main window with `caption`, `text`, no icon, and OK
// (Return) and Cancel (Escape): true for OK.
bool AskOkCancel(const QString& caption, const QString& text);
// The missing-table box's text: `message` (the executable's folder), then a
// line that names the user's own table and the program that makes one, as
// the folder of an installed program is no place for a table.
QString MissingTableBoxText(const std::string& message);
// The same with the critical icon and ErrorBoxText's rule.
void ShowErrorBox(const QString& message);

// The error box for the exception being handled (CurrentExceptionMessage).
// Call it from a catch block.
void ShowCurrentException() noexcept;

// Runs `handler`; an exception that leaves it ends it and shows the error box.
// Both boundaries use it: each command of the window, and the application's
// event dispatch behind them.
template <class Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ShowCurrentException();
  }
}

}  // namespace fanjian
