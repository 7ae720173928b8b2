/*
 * Loads the tracker's client library, runs it alongside the session and turns its yaw and pitch
 * into view angles. HeadTrackerState gates the work: loading is tried in state 2, while starting
 * and reading need state 0. Data starts once both a working library and a session exist, whichever
 * comes second, so InitHeadTracker and HeadTrackerSessionCreated both call StartHeadTracker. A
 * failed start or read unloads the library and returns to state 2, from which the next
 * InitHeadTracker tries again.
 */
#include "input/head_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/debug_log.h"
#include "platform/head_tracker_library.h"

int HeadTrackerState = 2;

static HeadTrackerEntries Entries;
static int Loaded = 0;
static int SessionExists = 0;
static int Stale = 0;
static uint16_t LastSignature = 0;
static float LastYaw = 0.0f, LastPitch = 0.0f;

static void Unload() {
  PlatformUnloadHeadTracker();
  // Clears the entry points so that no pointer into the unloaded library remains.
  memset(&Entries, 0, sizeof Entries);
  Loaded = 0;
}

int TrackIRInit() {
  const char* folder = Config::HeadTrackerPath;
  const size_t length = strnlen(folder, sizeof Config::HeadTrackerPath);
  if (length == 0 || length > 255) return 1;
  const int r = PlatformLoadHeadTracker(folder, &Entries);
  if (r) return r;
  Loaded = 1;
  uint16_t version = 0;
  // The calls run in this order and stop at the first failure. The 2 returned then leaves the
  // state open for another try.
  if (Entries.RegisterWindowHandle(PlatformHeadTrackerWindow()) != 0 || Entries.QueryVersion(&version) != 0 ||
      Entries.RequestData(HEAD_TRACKER_DATA_MASK) != 0 ||
      Entries.RegisterProgramProfileID(HEAD_TRACKER_PROFILE_ID) != 0) {
    Unload();
    return 2;
  }
  return 0;
}

void InitHeadTracker() {
  if (HeadTrackerState != 2) return;
  HeadTrackerState = TrackIRInit();
  if (HeadTrackerState == 0) {
    WriteDebugLog("TrackIR initialised");
    StartHeadTracker();
  } else if (HeadTrackerState == 2) {
    WriteDebugLog("TrackIR not initialised");
  }
}

void StartHeadTracker() {
  if (!SessionExists || HeadTrackerState != 0 || !Loaded) return;
  if (Entries.StartDataTransmission() != 0) {
    WriteDebugLog("TrackIR : could not start");
    TrackIRShutdown();
  }
}

void HeadTrackerSessionCreated() {
  SessionExists = 1;
  Stale = 0;
  LastSignature = 0;
  LastYaw = LastPitch = 0.0f;
  StartHeadTracker();
}

void HeadTrackerSessionEnded() { SessionExists = 0; }

int TrackIRGetData(void* record) { return Loaded ? Entries.GetData(record) : 1; }

void TrackIRShutdown() {
  if (Loaded) {
    // Has to come before Unload, which clears the entry point it uses.
    Entries.UnregisterWindowHandle();
    Unload();
  }
  HeadTrackerState = 2;
}

int TrackIRStartData() { return Loaded ? Entries.StartDataTransmission() : 1; }
int TrackIRStopData() { return Loaded ? Entries.StopDataTransmission() : 1; }

void ReadHeadTracker(HeadTrackerFrame* frame) {
  *frame = HeadTrackerFrame{};
  // Starting at the limit makes HeadTrackerLook decline the frame on every early return below.
  frame->Stale = HEAD_TRACKER_STALE_LIMIT;
  if (HeadTrackerState != 0) return;
  unsigned char record[HEAD_TRACKER_RECORD_SIZE] = {};
  if (TrackIRGetData(record) != 0) {
    WriteDebugLog("TrackIR : could not get data");
    TrackIRShutdown();
    return;
  }
  uint16_t status, signature;
  float pitch, yaw;
  // Copied byte by byte because the record is a plain byte array with no alignment promised for
  // floats.
  memcpy(&status, record, 2);
  memcpy(&signature, record + 2, 2);
  memcpy(&pitch, record + 12, 4);
  memcpy(&yaw, record + 16, 4);
  if (status != 0) {
    // A nonzero status gives the view back at once, whereas a repeated signature adds only 1, so
    // short gaps are bridged until the 30th such frame in a row.
    Stale = HEAD_TRACKER_STALE_LIMIT;
  } else if (signature == LastSignature || !std::isfinite(pitch) || !std::isfinite(yaw)) {
    // Damaged values count as a frame without new data.
    Stale = std::min(Stale + 1, (int)HEAD_TRACKER_STALE_LIMIT);
  } else {
    LastSignature = signature;
    Stale = 0;
  }
  // The look stays where the last usable record put it.
  if (status == 0 && std::isfinite(pitch) && std::isfinite(yaw)) {
    LastYaw = yaw;
    LastPitch = pitch;
  }
  frame->Running = 1;
  frame->Stale = Stale;
  frame->Yaw = LastYaw;
  frame->Pitch = LastPitch;
}

int HeadTrackerLook(const HeadTrackerFrame& frame, float* heading, float* pitch, float* roll) {
  // Full scale yaw of 16383 is half a turn, so 8191.5 gives a quarter turn. Pitch changes sign and
  // is held between about -24 and 90 degrees.
  if (!frame.Running || frame.Stale >= HEAD_TRACKER_STALE_LIMIT) return 0;
  *heading = std::clamp(frame.Yaw / 16383.0f, -1.0f, 1.0f) * Pi;
  *pitch = std::clamp(-frame.Pitch / 16383.0f, -0.133f, 0.5f) * Pi;
  *roll = 0.0f;
  return 1;
}
