// Views 0 to 2 and the look yaw: the view mode with its backdrop, the look
// direction turned into a yaw once a fixed step (a spring, or at once with
// "Instant Look "), and the outside cameras placed once a drawn frame: the
// chase camera on its leash, the high camera, the trackside cameras (the
// pit-lane zone points, the world's camera objects) with the chase camera as
// the fallback.
#include "race/session_camera.h"

#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "graphics/view.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/session_commands.h"
#include "screens/custom_views.h"
#include "world/pit_lane_zone.h"
#include "world/scenery_objects.h"
#include "world/world.h"

namespace {

int32_t Rounded(double v) { return RoundToInt(v); }

// The point the outside cameras look at (16.16).
FixedVec TargetOf(const Car& car) { return car.Position; }

// The camera on a leash L metres behind the target, raised by `rise` metres.
void PlaceChaseCamera(View& view, const FixedVec& target, float leash, float rise, GameSession* session) {
  session->TrackCameraState = 0;
  view.DistanceFactor = Rounded(leash * 65536.0);
  const int64_t dx = (int64_t)target.x - view.Position.x, dy = (int64_t)target.y - view.Position.y;
  const int64_t dz = (int64_t)target.z - view.Position.z;
  const double hd = std::sqrt((double)dx * dx + (double)dy * dy);
  const int64_t h = (int64_t)hd;
  // A camera right above the target has no line to slide along: it stays.
  if (h > 0 && h > (std::llabs(dz) >> 4)) {
    view.Position.x = WrapSub(target.x, Rounded((double)dx * leash * 65536.0 / (double)h));
    view.Position.y = WrapSub(target.y, Rounded((double)dy * leash * 65536.0 / (double)h));
    view.Position.z = WrapAdd(target.z, Rounded(rise * 65536.0));
  }
  FixedVec d{WrapSub(view.Position.x, target.x), WrapSub(view.Position.y, target.y),
             WrapSub(view.Position.z, target.z)};
  if (d.x || d.y || d.z) {
    NormaliseFixedVec(d);
    view.Direction = d;
  }
  view.HasAxes = 0;
}

// View 2 from a pit-lane zone's reference point; 0 when the car is in none.
int PlaceZoneCamera(View& view, const FixedVec& target, GameSession* session) {
  const World* world = CurrentWorld;
  if (!world) return 0;
  const PitLaneZone* zone = world->FindPitLaneZone(target.x, target.y);
  if (!zone || !(zone->ZoneFlags & 2)) return 0;
  const double dx = (double)zone->Reference.x - target.x, dy = (double)zone->Reference.y - target.y;
  const double dz = (double)zone->Reference.z - target.z;
  const double h = std::sqrt(dx * dx + dy * dy), len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(h > std::fabs(dz) / 16.0) || !(len > 256.0)) return 0;
  session->CameraObject = (void*)zone;
  view.Position = zone->Reference;
  view.DistanceFactor = 65536;
  view.Direction = FixedVec{Rounded(-dx / len * 65536.0), Rounded(-dy / len * 65536.0), Rounded(-dz / len * 65536.0)};
  view.HasAxes = 0;
  return 1;
}

// View 2 from the camera object whose zone holds the target; 0 with none.
int PlaceObjectCamera(const FixedVec& target, GameSession* session) {
  World* world = CurrentWorld;
  if (!world) return 0;
  session->CameraIndex = CheckedCameraIndex(world, world->FindCameraForPoint(target));
  if (session->CameraIndex == -1) return 0;
  world->GetCameraView(target, session->CameraIndex, &session->CameraFov, &session->TrackCameraState);
  return 1;
}

}  // namespace

int CheckedCameraIndex(const World* world, int index) {
  if (!world || index < 0 || index >= world->ObjectCount || !world->Objects) return -1;
  WorldObject* object = world->Objects[index];
  return object && object->GetType() == 10 ? index : -1;
}

int SetViewMode(int index) {
  if (index > 4 || index < 0 || !TheSession) return 0;
  GameSession::SetViewMode(TheSession, index);
  return index;
}

void GameSession::SetViewMode(GameSession* session, int mode) {
  if (mode != ViewMode || mode < 3) ResetHeadLook();
  if (ViewMode == 3 || ViewMode == 4) RemoveBackdropMode();
  ViewMode = mode;
  if (mode == 3 || mode == 4) InsertBackdropMode(3);
  session->OrbitZoom = 1.0f;
  session->OrbitRoll = 0.0f;
  session->OrbitFilters[0].Init(1.0f, 0.0f);
  session->OrbitFilters[1].Init(0.0f, 0.0f);
  UpdateViewForCar(session);
}

void SetInCarView() { SetViewMode(Config::DriverPosView ? 4 : 3); }

void UpdateViewForCar(GameSession* session) {
  Car* car = session->ViewedCar;
  if (!car) return;
  session->EngineSoundCopy = car->CarEngine.Sound;
  if (ViewMode == 3 || ViewMode == 4) LoadCustomViews(car->CarCode);
  if (ViewMode == 0 && CurrentView) {
    const float* m = car->Orientation.m;  // columns: right, forward, up
    View& view = *CurrentView;
    view.Position.x = WrapSub(car->Position.x, Rounded(m[1] * 65536.0));
    view.Position.y = WrapSub(car->Position.y, Rounded(m[4] * 65536.0));
    view.Position.z = car->Position.z;
  }
}

void StepSessionCamera(GameSession* session) {
  const Car* car = session->ViewedCar;
  if (!car) return;
  float target = 0.0f;
  switch (session->LookDirection) {
    case 1: target = session->LookYawTarget < 0.0f ? -Pi : Pi; break;
    case 2: target = Pi / 2; break;
    case 3: target = -Pi / 2; break;
    default:
      if (Config::SteerLook == 1)
        target = Config::SteerLookAmount * car->SteerAngleFromInput(car->Inputs.Values[CarInputs::Steer]);
      else  // straight ahead as the custom views turn it
        target = -(ViewMode == 4 ? CustomView.Rotate : CustomView.InCarRotate);
      break;
  }
  session->LookYawTarget = target;
  const int steadySteer = Config::SteerLook == 1 && session->LookDirection == 0 && session->PrevLookDirection == 0;
  if (Config::InstantLook && !steadySteer) {
    session->LookYaw = target;
    session->LookYawRate = 0.0f;
  } else {
    session->LookYawRate += ((target - session->LookYaw) * 250.0f - session->LookYawRate * 30.0f) * 0.01f;
    session->LookYaw += session->LookYawRate * 0.01f;
  }
  session->PrevLookDirection = session->LookDirection;
}

void UpdateCamera(GameSession* session) {
  session->CameraIndex = -1;
  session->CameraObject = nullptr;
  if (!CurrentView) return;
  View& view = *CurrentView;
  Car* car = session->ViewedCar;
  if (!car) {
    // No car: the first start place, a metre above its ground, from its
    // camera object, else from behind.
    const World* world = CurrentWorld;
    if (!world) return;
    FixedVec point{};
    float heading = 0.0f;
    world->GetStartPosition(&point, &heading, 0);
    point.z = WrapAdd(GetGroundBelow(point.x, point.y, point.z, 1), 65536);
    if (PlaceObjectCamera(point, session)) return;
    PlaceChaseCamera(view, point, Config::ViewDistance, std::sin(Config::ViewAngle) * Config::ViewDistance, session);
    return;
  }
  if (ViewMode == 3 || ViewMode == 4) {
    PlaceInCarCamera(session, 0);
    return;
  }
  FixedVec target = TargetOf(*car);
  if (ViewMode == 2) {
    if (PlaceZoneCamera(view, target, session) || PlaceObjectCamera(target, session)) return;
    session->CameraFov = 1.0f;
    PlaceChaseCamera(view, target, Config::ViewDistance, std::sin(Config::ViewAngle) * Config::ViewDistance, session);
    return;
  }
  target.z = WrapAdd(target.z, Rounded(Config::ViewHeight * 65536.0));
  const float leash = ViewMode == 1 ? 10.0f : Config::ViewDistance;
  const float rise = ViewMode == 1 ? 60.0f : std::sin(Config::ViewAngle) * leash;
  PlaceChaseCamera(view, target, leash, rise, session);
}

float ViewProjectionFactor(const GameSession* session, float normal) {
  if (ViewMode == 1) return 1.0f;
  if (ViewMode != 2) return normal;
  float f = normal;
  const int index = CheckedCameraIndex(CurrentWorld, session->CameraIndex);
  if (index != -1) {
    // A camera standing on the car would divide by nothing: a metre at least.
    const auto* camera = static_cast<const CameraObject*>(CurrentWorld->Objects[index]);
    const float distance = std::fmax(1.0f, camera->TargetDistance);
    f = session->TrackCameraState ? session->CameraFov / distance
                                  : std::fmin(10.0f * session->CameraFov / distance, 4.0f) * 1.5f;
  } else if (session->CameraObject) {
    const PitLaneZone* zone = static_cast<const PitLaneZone*>(session->CameraObject);
    if (zone->ReferenceValue > 0.0f && zone->ReferenceValue < 180.0f) f = 2.0f * std::tan(zone->ReferenceValue * Pi / 360.0f);
  }
  return f * session->OrbitFilters[0].Value;
}
