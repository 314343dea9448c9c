// The entry of a command-line program, with its arguments as UTF-8 text.
// The system's own entry calls it: main on POSIX (posix/program_main.cpp),
// wmain on Windows (windows/program_main.cpp), which also makes what the
// program writes to std::cout and std::cerr readable on a console.
#pragma once

namespace fanjian {

int ProgramMain(int argc, char** argv);

}  // namespace fanjian
