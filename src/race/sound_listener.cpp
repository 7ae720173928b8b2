#include "race/sound_listener.h"

#include "frame/globals.h"
#include "graphics/view.h"
#include "race/game_session.h"
#include "race/track_path.h"
#include "sound/car_sound_scene.h"

// The reflections a path keeps with each node, for the scene's echo.
static const uint8_t* NodeEcho(const TrackPath* path, int node) {
  if (!path || !(path->Flags & TrackPath::HasEcho) || !path->Nodes || node < 0 || node >= path->NodeCount) return nullptr;
  return path->Nodes[node].Echo;
}

void PlaceSoundListener(GameSession* session, int cameraPlaced) {
  if (!session || DedicatedMode) return;
  PathNodeEchoTable = NodeEcho;
  Car* car = session->ViewedCar;
  const int inCarView = ViewMode == 3 || ViewMode == 4;
  const int inCar = car && inCarView && !session->FreeViewActive;
  Listener.ListenerCar = car;
  Listener.InCar = inCar;
  // Inside the cabin in the in-car views, else heard from outside.
  Listener.Kind = inCar ? 0 : 2;
  Listener.Velocity = car && ViewMode != 2 ? car->Velocity : Vec3{};
  if (cameraPlaced && CurrentView && !inCar) {
    Listener.Position = CurrentView->Position;
    Vec3 r, f, u;
    GetViewAxes(&r, &f, &u);
    Listener.Orientation = Matrix3{{r.x, f.x, u.x, r.y, f.y, u.y, r.z, f.z, u.z}};  // columns right, forward, up
  } else if (car) {
    Listener.Position = car->Position;
    Listener.Orientation = car->Orientation;
  }
  SoundScene.Live = 1;
}
