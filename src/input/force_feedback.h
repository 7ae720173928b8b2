// Force feedback: the settings the controls file keeps and the calls the
// controllers make. No effect is played yet (least form until force
// feedback lands).
#pragma once

extern int FFSteerDevice, FFShiftDevice, FFSwitch;

// Sets up the force-feedback devices; 0 on success.
int EnumerateControllers();
void ReleaseForceFeedback();
void ClearForceFeedbackState();
