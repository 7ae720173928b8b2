// A file given as the program's only argument (a replay, a setup or a
// layout, for example by opening it from a file manager): its header is
// tested, it is copied into its data folder, and a replay is opened here or
// handed to a running copy.
#pragma once

enum {
  FILE_REQUEST_NONE = 0,
  FILE_REQUEST_SPR = 1,  // single-player replay
  FILE_REQUEST_MPR = 2,  // multiplayer replay
  FILE_REQUEST_SET = 3,  // setup
  FILE_REQUEST_LYT = 4,  // layout
};
extern int FileRequestKind;
// The replay's file name (at most 63 characters) that the entry screen opens.
extern char FileRequestText[64];

// 1 to go on starting, 0 to end the program at once (the file was handed to
// a running copy, or a box told why it was refused).
int HandleStartArgument(const char* text);

// The request a second copy sends to the running one: "file <kind>" for a
// setup or layout (refresh the lists), "file <kind> <name>" for a replay.
void FormatFileRequest(char* request, int size, int kind, const char* name);
// Reads a request that arrived from another copy: 1 with the kind and name
// (empty for kinds 3 and 4) when it is well formed and the name is a plain
// file name of at most 63 characters, else 0.
int ParseFileRequest(const char* request, int* kind, char* name, int nameSize);
