// How a command-line program starts: its system's entry (main on POSIX, wmain
// on Windows, in the program's own main.cpp) hands its arguments to
// RunProgram, which gives them to the program as UTF-8 text. On Windows it
// also makes what the program writes to std::cout and std::cerr readable on
// a console (windows/program_main.cpp).
#pragma once

namespace fanjian::platform {

using Program = int (*)(int argc, char** argv);

#ifdef _WIN32
int RunProgram(int argc, wchar_t** argv, Program program);
#else
inline int RunProgram(int argc, char** argv, Program program) { return program(argc, argv); }
#endif

}  // namespace fanjian::platform
