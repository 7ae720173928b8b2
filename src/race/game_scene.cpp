// The race scene from the current camera, on the screen or into the mirror
// texture: the light scheme's fog, every car in the draw mode its view
// gives it with the name tags over the others, the world with the view's
// visibility set and the path window around the viewed car, the particles.
#include <cmath>
#include <cstdio>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "frame/main_window.h"
#include "graphics/d3d_device.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "graphics/clip_test.h"
#include "graphics/fog.h"
#include "graphics/particles.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "graphics/view.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/car_shadows.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/session_camera.h"
#include "race/votes.h"
#include "screens/dashboard.h"
#include "ui/font.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"
#include "world/free_view.h"
#include "world/world.h"

namespace {

void DrawAlphaCarBody(void* car) { static_cast<Car*>(car)->DrawCarBody(1); }

// The draw mode of the car: 3 seen from outside, the viewed car by the view.
int DrawModeOf(const GameSession& s, const Car* car, int mirror) {
  if (car != s.ViewedCar || s.FreeViewActive) return 3;
  if (mirror) return 0;
  if (ViewMode <= 2) return 3;
  if (ViewMode == 3) return 2;
  return s.OwnCarDrawMode;
}

// The stretch of path nodes around the viewed car that can be seen.
void PathWindow(const GameSession& s, int mirror, int* first, int* last) {
  *first = *last = 0;
  const Car* car = s.ViewedCar;
  const World* world = CurrentWorld;
  if (!car || s.FreeViewActive || !world || !world->InfoPath || !car->Follower) return;
  const int n = world->InfoPath->NodeCount, c = car->Follower->Node;
  if (n <= 0 || c < 0 || c >= n) return;
  const int window = mirror ? 18 : 36;
  float d = 0.0f, sinHalf = 1.0f;
  if (mirror || ViewMode == 3 || ViewMode == 4) {
    const Vec3& dir = world->InfoPath->Nodes[c].Direction;
    const int32_t* f = &CameraMatrix.Matrix.m[6];  // the forward row
    d = FixedToFloatValue(f[0]) * dir.x + FixedToFloatValue(f[1]) * dir.y + FixedToFloatValue(f[2]) * dir.z;
    const float fov = mirror ? 90.0f : TripleScreenFlag ? Config::WideFOV : Config::DriverFOV;
    sinHalf = std::sin(fov * Pi / 360.0f);
  }
  // Short paths would take the difference below zero: floor modulo.
  auto wrap = [n](int v) { return ((v % n) + n) % n; };
  *first = d < sinHalf ? wrap(c - window) : c;
  *last = d > -sinHalf ? wrap(c + window + 1) : wrap(c + 1);
}

// -1 a remote car not yet in play, 0 current, 1 lagging (its states stopped).
int NetworkState(const Car& car) { return car.RemoteCar ? car.StateStale : 0; }

// The tag over the car, or an empty one.
void SetNameTag(const GameSession& s, Car* car, const RacePlayer& slot, int mirror, int userNames) {
  car->NameTag[0] = 0;
  const float range = mirror ? 12.0f : 60.0f, fade = mirror ? 2.0f : 10.0f;
  const FixedVec& eye = CurrentView->Position;
  const FixedVec at{car->Position.x, car->Position.y, WrapAdd(car->Position.z, RoundToInt(1.5 * 65536.0))};
  FixedVec v;
  FixedMatrixTimesVec(CameraMatrix.Matrix, SubFixed(at, eye), v);
  if (v.z <= 16384) return;
  const float depth = FixedToFloatValue(v.z);
  const float value = depth * CurrentView->HalfWidthFactor;
  if (value >= range) return;
  const char* name = slot.Info.Name;
  if (userNames && slot.Info.Connection < ConnectionCount) name = Connections[slot.Info.Connection].UserName;
  char text[sizeof car->NameTag];
  if (NetworkState(*car) == 1) snprintf(text, sizeof text, Text(T_3a_lagvalue), car->StaleSeconds);
  else if (car->StatusText) snprintf(text, sizeof text, "%s^8 (%s)", FormatNameForDisplay(name), car->StatusText);
  else if (OnlineMode != ONLINE_NONE && NetworkDebug)
    snprintf(text, sizeof text, "%s^8 (%.2f)", FormatNameForDisplay(name), car->StaleSeconds);
  else snprintf(text, sizeof text, "%s", FormatNameForDisplay(name));
  const float half = TextWidth(text, 0.3f, CurrentCodePageIndex) * 0.5f;
  const int32_t centre[3] = {v.x, v.y, v.z};
  if (ClipTestSphere(centre, RoundToInt((0.225 + half) * 65536.0)) == 256) return;
  uint32_t alpha = 255;
  if (value > range - fade) alpha = 255 - (uint32_t)std::lround((value - (range - fade)) * 255.0f / fade);
  car->NameTagColour = alpha << 24 | 0xa0f050u;
  car->NameTagMirrored = (uint8_t)mirror;
  car->NameTagPosition[0] = FixedToFloatValue(v.x) + (mirror ? half : -half);
  car->NameTagPosition[1] = FixedToFloatValue(v.y);
  car->NameTagPosition[2] = depth;
  snprintf(car->NameTag, sizeof car->NameTag, "%s", text);
}

// The objects the view can see: one byte per object, one bit per lane.
const uint8_t* VisibleSet(const GameSession& s, int* bit) {
  *bit = 0;
  const Car* car = s.ViewedCar;
  const World* world = CurrentWorld;
  const TrackPath* path = world ? world->ConfigPath : nullptr;
  if (!car || !car->Follower || !path || ViewMode == 1) return nullptr;
  const int lane = car->RoadLane & 7;
  int list = -1;
  if (ViewMode == 2) list = s.CameraIndex != -1 && !s.CameraObject ? 2 : -1;
  else list = ViewMode == 0 ? 1 : 0;
  if (list < 0 || path->StartLists[list].Count == 0) return nullptr;
  *bit = 1 << lane;
  return car->Follower->ObjectFlags[list];
}

}  // namespace

void DrawGameScene(GameSession* session, Texture* mirror) {
  if (ExitRequest || !session || !CurrentView) return;
  World* world = CurrentWorld;
  const int intoMirror = mirror != nullptr;
  if (Config::HazeEffect && world) {
    const LightScheme* scheme = world->CurrentLightScheme();
    if (scheme && (scheme->Flags & 1)) {
      EnableFog(1);
      SetFogRange(PackArgb(scheme->FogColour) | 0xFF000000u, scheme->FogStart, scheme->FogEnd);
    } else {
      EnableFog(0);
    }
  }
  UpdatePlateTextures();
  // Nothing samples the texture being drawn into.
  GpuTexture* const mirrorImage = mirror ? mirror->texture : nullptr;
  if (mirror) mirror->texture = nullptr;
  const float lod = LodDistanceScale;
  LodDistanceScale = std::fmin(LodDistanceScale / (CarLodFactor > 0.0f ? CarLodFactor : 1.0f), 10.0f);
  World::DrawAlphaCar = DrawAlphaCarBody;
  if (world) world->ResetAlphaTree();
  const int tags = RaceInterfaceShown == 1 && NoPendingVoteAction() && !session->IntroReplay;
  const Car* untagged = IsOutsideView() ? nullptr : session->ViewedCar;
  const int userNames = CtrlHeld && ShiftHeld;
  int pathFirst = 0, pathLast = 0;
  Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    Car* car = CarInSlot(*race, i);
    if (!car) continue;
    const int mode = DrawModeOf(*session, car, intoMirror);
    int32_t key = 0;
    if (mode) car->DrawCar(mode, &key);
    if (car == session->ViewedCar && (mode == 2 || mode == 4)) DashboardMaterial = nullptr;  // on its dashboard
    if (car == session->ViewedCar) PathWindow(*session, intoMirror, &pathFirst, &pathLast);
    car->NameTag[0] = 0;
    // A car not yet in play has no tag; a lagging one shows it whatever the names setting.
    const int state = NetworkState(*car);
    if (tags && car != untagged && state != -1 && (state != 0 || Config::ShowNames != 0))
      SetNameTag(*session, car, race->Slots[i], intoMirror, userNames);
    if (world && mode && (car->BodyElement != -1 || car->NameTag[0])) world->AddAlphaCar(car, key);
  }
  // The shadows render into textures of their own, the mirror's among them.
  if (mirror) mirror->texture = mirrorImage;
  const int shadows = SceneCarShadows(session, mirror);
  if (mirror) mirror->texture = nullptr;
  LodDistanceScale = lod;
  if (world) {
    if (session->FreeViewActive) {
      world->Draw(nullptr, 0, 32, 0, 0);
      DrawLayoutMarkers();
    } else {
      int bit = 0;
      const uint8_t* visible = VisibleSet(*session, &bit);
      world->Draw(visible, bit, shadows, pathFirst, pathLast);
    }
    world->DrawMovingObjects();
  }
  DrawParticles();
  if (mirror) mirror->texture = mirrorImage;
}
