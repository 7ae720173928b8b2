// Other programs started by this one.
#pragma once

// Starts a program from its words (argv null-terminated, the first found on
// the search path) without a shell; a thread of its own waits for it to end,
// so no zombie stays behind. 1 when started.
int SpawnProgram(char* const* argv);
