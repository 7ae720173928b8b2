// The program's entry point: the command line is the arguments joined with blanks.
#include <string>

#include "frame/win_main.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
