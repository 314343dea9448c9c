/*
 * Passes the arguments on to ProgramMain, whose result becomes the exit status.
 */
#include "platform/program_main.h"

int main(int argc, char** argv) { return fanjian::ProgramMain(argc, argv); }
