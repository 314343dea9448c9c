// How a command-line program starts: its system's entry (main on POSIX, wmain
// on Windows, in the program's own main.cpp) hands its arguments to
// RunProgram, which gives them to the program as UTF-8 text. On Windows it
// also makes what the program writes to std::cout and std::cerr readable on
// a console (windows/program_main.cpp).
#pragma once

namespace fanjian::platform {

using Program = int (*)(int argc, char** argv);

// InConsoleOfItsOwn: true when the program's standard input is a console
// that was made for it alone: Explorer started it with a double-click, and
// nothing will be typed or piped to it on purpose. Always false on POSIX,
// where a terminal is the user's own. WaitForKeyPress waits until a key is
// pressed on that console.
#ifdef _WIN32
int RunProgram(int argc, wchar_t** argv, Program program);
bool InConsoleOfItsOwn();
void WaitForKeyPress();
#else
inline int RunProgram(int argc, char** argv, Program program) { return program(argc, argv); }
inline bool InConsoleOfItsOwn() { return false; }
inline void WaitForKeyPress() {}
#endif

}  // namespace fanjian::platform
