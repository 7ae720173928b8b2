#include "input/controllers.h"

int HeadTrackerStarted = 0;

void SetDefaultControls() {}
void ResetAxisCalibration() {}
void StartControllers() {}
void ReleaseControllers() {}
void SaveCalibration() {}
void SaveControls() {}
void InitHeadTracker() {}
void TrackIRShutdown() { HeadTrackerStarted = 0; }
