// Controllers and control assignments: the calls the frame makes.
#pragma once

void SetDefaultControls();
void ResetAxisCalibration();
void StartControllers();
void ReleaseControllers();
void SaveCalibration();
void SaveControls();
void InitHeadTracker();
void TrackIRShutdown();
extern int HeadTrackerStarted;
