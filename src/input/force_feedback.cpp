#include "input/force_feedback.h"

int FFSteerDevice = 0, FFShiftDevice = 0, FFSwitch = 0;

int EnumerateControllers() { return 0; }
void ReleaseForceFeedback() {}
void ClearForceFeedbackState() {}
