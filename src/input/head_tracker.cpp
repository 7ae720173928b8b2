#include "input/head_tracker.h"

int HeadTrackerStarted = 0;

void InitHeadTracker() {}
void TrackIRShutdown() { HeadTrackerStarted = 0; }
