// The program's entry point: it hands the arguments to the one function of
// the frame that runs the program.
int RunProgram(int argc, char** argv);

int main(int argc, char** argv) { return RunProgram(argc, argv); }
