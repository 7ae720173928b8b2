// The head tracker: the calls the frame makes (no tracker is read yet).
#pragma once

void InitHeadTracker();
void TrackIRShutdown();
extern int HeadTrackerStarted;
