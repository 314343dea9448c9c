// What the program settles before it makes its application object: the
// options that only print, the platform the window starts on, and what is
// said when no display can be opened.
#pragma once

#include <optional>
#include <string>

namespace fanjian {

// For --help or --version among the arguments before any "--": prints the
// text to standard output and gives the exit status. Empty when the window
// is to open.
std::optional<int> RunInformationOption(int argc, char** argv);

// Where the user chose no platform (no QT_QPA_PLATFORM, no -platform) and
// DISPLAY is set, the window starts on X11, through Xwayland in a Wayland
// session: Wayland lets no window keep itself above the others. The user's
// own choice always wins. Gives the message for a start without any display.
std::optional<std::string> ChoosePlatform(int argc, char** argv);

// While it lives, Qt's failure to open a display (its fatal message from the
// application object's construction) ends the program with one line on
// standard error and status 1 instead of an abort. Qt's other messages of
// that time are held back and passed on when the guard ends.
class DisplayFailureGuard {
 public:
  DisplayFailureGuard();
  ~DisplayFailureGuard();
  DisplayFailureGuard(const DisplayFailureGuard&) = delete;
  DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

}  // namespace fanjian
