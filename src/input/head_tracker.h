// The head tracker: a client library ("NPClient.so" in the folder of the
// "Head Tracker Path " setting) that reports the user's head yaw and pitch,
// read once a frame while a session runs and turned into the driver's look.
#pragma once
#include <cstdint>

// 2 not started (at start and after a shutdown), 0 running, 1 not available
// (no setting, too long, or no library: never tried again).
extern int HeadTrackerState;

enum { HEAD_TRACKER_PROFILE_ID = 0x4B56, HEAD_TRACKER_DATA_MASK = 6, HEAD_TRACKER_STALE_LIMIT = 30 };

// On every activation of the main window: tries the library in state 2.
void InitHeadTracker();
// 0 running, 1 not available, 2 present but not usable.
int TrackIRInit();
// Starts the data while a session exists and the tracker runs.
void StartHeadTracker();
// The session's start and end: the data starts with a session.
void HeadTrackerSessionCreated();
void HeadTrackerSessionEnded();
// Fills the 256-byte record; the library's result.
int TrackIRGetData(void* record);
// Unregisters the window and unloads the library: state 2.
void TrackIRShutdown();
int TrackIRStartData();
int TrackIRStopData();

// One frame of the tracker for the session's view.
struct HeadTrackerFrame {
  int Running;       // the tracker ran this frame
  int Stale;         // frames without new data, 0..30 (30: the normal look applies)
  float Yaw, Pitch;  // the vendor's units, full scale 16383
};
// Reads a record while the tracker runs (a failed read shuts it down).
void ReadHeadTracker(HeadTrackerFrame* frame);
// The look from a frame: heading and pitch in radians, roll 0; 0 when the
// normal look controls apply instead.
int HeadTrackerLook(const HeadTrackerFrame& frame, float* heading, float* pitch, float* roll);
