/*
 * Carries the current view through seven smoothed values, converting between its fixed-point
 * fields and the filters' floats. A reset starts the filters at the view, a retarget plans a move
 * towards it, stepping advances them in time and applying writes their values back. The view
 * therefore serves both as the source of new targets and as the place where the smoothed result
 * lands, so a new pose must be in the view before retargeting.
 */
#include "graphics/camera_filters.h"

#include "frame/config_keys.h"
#include "graphics/free_camera.h"
#include "graphics/view.h"
#include "race/session_services.h"
#include "race/game_session.h"

SmoothValue CameraFilters[CameraFilterCount]{};

static const float RollToRadians = 6.2831855f / 65536.0f;

// The view's values in the filters' units.
static void ViewValues(float out[CameraFilterCount]) {
  const View& v = *CurrentView;
  out[0] = FixedToFloatValue(v.Direction.x);
  out[1] = FixedToFloatValue(v.Direction.y);
  out[2] = FixedToFloatValue(v.Direction.z);
  out[3] = FixedToFloatValue(v.Position.x);
  out[4] = FixedToFloatValue(v.Position.y);
  out[5] = FixedToFloatValue(v.Position.z);
  out[6] = (float)v.Roll * RollToRadians;
}

void ResetCameraFilters() {
  // The direction is refreshed first because ViewValues reads Direction.
  SetViewDirectionFromAngles();
  float values[CameraFilterCount];
  ViewValues(values);
  for (int i = 0; i < CameraFilterCount; i++) CameraFilters[i].Init(values[i], 0.0f);
}

void StepCameraFilters(float dt) {
  for (SmoothValue& f : CameraFilters) f.Advance(dt);
}

void ApplyCameraFilters() {
  View& v = *CurrentView;
  FixedVec d{RoundToInt(CameraFilters[0].Value * 65536.0), RoundToInt(CameraFilters[1].Value * 65536.0),
             RoundToInt(CameraFilters[2].Value * 65536.0)};
  // The three components are filtered separately, so a blend between two unit directions is
  // generally shorter than one.
  NormaliseFixedVec(d);
  v.Direction = d;
  v.HasAxes = 0;  // the axes follow the direction
  v.Position = FixedVec{RoundToInt(CameraFilters[3].Value * 65536.0), RoundToInt(CameraFilters[4].Value * 65536.0),
                        RoundToInt(CameraFilters[5].Value * 65536.0)};
  // 10430 is 65536 / 2 pi cut to a whole number, so half a turn comes back as 32767.
  v.Roll = RoundToInt(CameraFilters[6].Value * 10430.0);
}

void RetargetCameraFilters() {
  SetViewDirectionFromAngles();
  float values[CameraFilterCount];
  ViewValues(values);
  for (int i = 0; i < CameraFilterCount; i++) CameraFilters[i].Plan(values[i], 0.0f, Config::EditorSoft);
  ApplyCameraFilters();
}

void GetCameraVelocity(Vec3* out) {
  *out = Vec3{CameraFilters[3].Velocity, CameraFilters[4].Velocity, CameraFilters[5].Velocity};
}

void GetCameraPose(FixedVec* position, FixedVec* direction) {
  const View& v = *CurrentView;
  if (FreeCameraMode == 2 || IsFreeViewActive()) {
    *position = v.Position;
    *direction = v.Direction;
    return;
  }
  *direction = FixedVec{RoundToInt(CameraFilters[0].Target * 65536.0), RoundToInt(CameraFilters[1].Target * 65536.0),
                        RoundToInt(CameraFilters[2].Target * 65536.0)};
  *position = FixedVec{RoundToInt(CameraFilters[3].Target * 65536.0), RoundToInt(CameraFilters[4].Target * 65536.0),
                       RoundToInt(CameraFilters[5].Target * 65536.0)};
}
