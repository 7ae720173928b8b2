// Programs started by the exec command go through the platform's spawn,
// unless a test or fuzzer puts its own in.
#include "frame/text_commands.h"

int (*StartProgram)(char* const* argv) = SpawnProgram;
