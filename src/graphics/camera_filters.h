// Smooth camera moves: seven filters (direction x, y, z, position x, y, z in
// metres, roll in radians) that carry the view towards where it is sent.
#pragma once

#include "frame/fixed_point.h"
#include "frame/smooth_value.h"

enum { CameraFilterCount = 7 };
extern SmoothValue CameraFilters[CameraFilterCount];

void ResetCameraFilters();
void StepCameraFilters(float dt);
void ApplyCameraFilters();
// Plans every filter from where it is to the view's present values over
// "Editor Soft " seconds and puts the view back where the filters are.
void RetargetCameraFilters();
void GetCameraVelocity(Vec3* out);
// Where the camera is going: the filters' targets, or the view itself in the
// overhead free camera and in the session's free look.
void GetCameraPose(FixedVec* position, FixedVec* direction);
