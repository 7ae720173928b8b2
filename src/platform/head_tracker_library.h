// The head tracker's client library, loaded at run time: "NPClient.so" in a
// folder the user names, with its eleven entry points (C functions that
// give 0 on success).
#pragma once
#include <cstdint>

struct HeadTrackerEntries {
  int (*RegisterWindowHandle)(void* window);
  int (*UnregisterWindowHandle)();
  int (*RegisterProgramProfileID)(uint16_t id);
  int (*QueryVersion)(uint16_t* version);
  int (*RequestData)(uint16_t mask);
  int (*GetData)(void* record);  // fills a 256-byte record
  int (*StartCursor)();
  int (*StopCursor)();
  int (*ReCenter)();
  int (*StartDataTransmission)();
  int (*StopDataTransmission)();
};

enum { HEAD_TRACKER_RECORD_SIZE = 256 };

// Loads "NPClient.so" from folder ('/' added when missing; nothing is looked
// for on the system's paths). 0 with every entry point in *out, 1 when the
// library does not load, 2 when an entry point is missing (unloaded again).
int PlatformLoadHeadTracker(const char* folder, HeadTrackerEntries* out);
void PlatformUnloadHeadTracker();
// The value that stands for the program's window when registering it.
void* PlatformHeadTrackerWindow();
