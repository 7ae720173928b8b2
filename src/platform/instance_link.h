// The link between copies of the program run by the same user: a second copy
// hands its request to the running one and reads its answer.
#pragma once

// Sends a request text to the running copy and waits for its answer text
// (zero-terminated in answer, at most answerSize bytes). 1 when a running
// copy answered, 0 when none did.
int SendToRunningCopy(const char* request, char* answer, int answerSize);
