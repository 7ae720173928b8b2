// Stand-in for the message lines until they exist: the physics reports through
// AddErrorMessage with the same signature. Lines go to the debug log and the
// last one is kept for the tests.
#pragma once

void AddErrorMessage(const char* text);

extern int StandInMessageCount;
extern char StandInLastMessage[128];
