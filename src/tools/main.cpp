// fanjian-convert's entry: the system's own, which hands the arguments on
// as UTF-8.
#include "platform/program_main.h"
#include "tools/fanjian_convert.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return fanjian::platform::RunProgram(argc, argv, fanjian::ConvertMain); }
#else
int main(int argc, char** argv) { return fanjian::platform::RunProgram(argc, argv, fanjian::ConvertMain); }
#endif
