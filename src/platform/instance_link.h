// The link between copies of the program run by one user from one folder: a
// local socket in the abstract namespace, named by the user id and the real
// path of the program folder, so nothing is left behind after a crash. Only
// peers of the same user are answered.
#pragma once

// 1 when another copy of this program (same user, same folder) is listening.
int FindRunningCopy();
// Starts listening for requests of later copies; 0 when another copy listens.
int StartInstanceLink();
void StopInstanceLink();
// Sends one request text to the running copy and waits (at most 3 s) for its
// answer; 1 when it answered.
int SendToRunningCopy(const char* request, char* answer, int answerSize);
// Handles the requests that arrived (called once a frame on the main thread).
typedef void (*InstanceRequestHandler)(const char* request, char* answer, int answerSize);
void PollInstanceLink(InstanceRequestHandler handler);
