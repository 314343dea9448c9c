/*
 * Reads the arguments and the environment before Qt does, and catches Qt's messages while it
 * starts. The options that only print use plain stdio and need no display. The platform choice
 * reaches Qt through QT_QPA_PLATFORM, so it has to be made before the application object. The
 * guard and its handler share previous_handler and the held messages, which exist once for the
 * program, so guards must not overlap.
 */
#include "qt/startup.h"

#include "app/command_words.h"
#include "app/table_locator.h"
#include "app/version_text.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fanjian {
namespace {

constexpr std::string_view kHelp =
    "Usage: fanjian [Qt options] [FILE...]\n"
    "An always-on-top window for Chinese text.\n"
    "\n"
    "  Drop files on the window to list their names, one per line; the caption\n"
    "  shows how many were dropped. Files named on the command line are listed\n"
    "  as a drop of them.\n"
    "  Ctrl+T converts the text from traditional to simplified Chinese with the\n"
    "  table Big5_GB.txt (below).\n"
    "  Ctrl+A selects all the text.\n"
    "  Ctrl+R gives the dropped files the names on the text's lines, line for\n"
    "  line, once you have said OK to what changes.\n"
    "  A right click on the text gives these commands in a menu; after a drop,\n"
    "  also one that converts the dropped files' contents (the files under\n"
    "  dropped folders too) in place, once you have said OK.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The window starts on X11 (Xwayland in a Wayland session) unless\n"
    "QT_QPA_PLATFORM or -platform names another platform.\n";

// A variable set to the empty string counts as not set.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt reads "-platform NAME" and "--platform NAME".
bool NamesAPlatform(int argc, char** argv) {
  // The bound leaves out the last argument: a closing "-platform" has no name after it and so
  // chooses nothing.
  for (int i = 1; i + 1 < argc; ++i) {
    const char* argument = argv[i];
    // Skips one dash, so that a single comparison serves both spellings.
    if (std::strncmp(argument, "--", 2) == 0) ++argument;
    if (std::strcmp(argument, "-platform") == 0) return true;
  }
  return false;
}

// A message of Qt's held back while the application object is made.
struct HeldMessage {
  QtMsgType type;
  const char* file;  // the context's strings are literals of Qt's
  int line;
  const char* function;
  const char* category;
  QString text;
};

QtMessageHandler previous_handler = nullptr;

std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> messages;
  return messages;
}

// Qt calls this for its messages while the guard lives. The text is copied, as it must outlast the
// call; a fatal message does not return from here.
void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    HeldMessages().push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  // The first of Qt's own reasons ("could not connect to display :5") says
  // most; without one, the first line of the fatal message.
  QString reason = text.section(u'\n', 0, 0).trimmed();
  for (const HeldMessage& message : HeldMessages()) {
    if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
      reason = message.text.trimmed();
      break;
    }
  }
  std::fprintf(stderr, "fanjian: cannot open a display (%s)\n", reason.toLocal8Bit().constData());
  std::fflush(stderr);
  // Qt is half made: leave without running its destructors.
  std::_Exit(1);
}

}  // namespace

std::optional<int> RunInformationOption(int argc, char** argv) {
  switch (ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc)).request) {
    case WindowRequest::kHelp:
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      std::fprintf(stdout, "\n%s", kTableSearchHelp);
      // Buffered output may fail only when it is flushed, on a full disk for instance; the exit
      // status then tells of it.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case WindowRequest::kVersion:
      std::fputs(VersionText("fanjian").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case WindowRequest::kOpen:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ChoosePlatform(int argc, char** argv) {
  if (IsSet("QT_QPA_PLATFORM") || NamesAPlatform(argc, argv)) return std::nullopt;
  // With both displays set Qt tries xcb, then wayland; with DISPLAY alone, only xcb. With
  // WAYLAND_DISPLAY alone the environment stays as it is and the choice is Qt's.
  if (IsSet("DISPLAY")) {
    // Wayland stays the fallback where the X server cannot be reached.
    qputenv("QT_QPA_PLATFORM", QByteArray(IsSet("WAYLAND_DISPLAY") ? "xcb;wayland" : "xcb"));
    return std::nullopt;
  }
  if (IsSet("WAYLAND_DISPLAY")) return std::nullopt;
  return "fanjian: cannot open a display (DISPLAY is not set)";
}

DisplayFailureGuard::DisplayFailureGuard() {
  previous_handler = qInstallMessageHandler(HoldOrFail);
}

DisplayFailureGuard::~DisplayFailureGuard() {
  // The earlier handler goes back first: with HoldOrFail still in place, the messages sent on
  // below would only be held again.
  qInstallMessageHandler(previous_handler);
  std::vector<HeldMessage> messages = std::move(HeldMessages());
  HeldMessages().clear();
  for (const HeldMessage& message : messages) {
    const QMessageLogContext context(message.file, message.line, message.function, message.category);
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace fanjian
