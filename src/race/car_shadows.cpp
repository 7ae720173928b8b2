// Car shadows: the nearest cars drawn this frame become the first shadow
// casters, their body meshes the silhouettes, projected from the light
// point the car drawing left on each car; the world objects under them are
// marked to receive the shadows.
#include "race/car_shadows.h"

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/meshes.h"
#include "graphics/shadow_textures.h"
#include "graphics/textures.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/shadow_receivers.h"
#include "world/world.h"

namespace {

// How far from a car's centre its shadow can fall on the ground (metres).
constexpr float ShadowReach = 8.0f;
// The darkness of a sun shadow; a shadow of the sky alone is lighter.
constexpr uint8_t SunShadow = 110;

float Metres(int32_t v) { return (float)v / 65536.0f; }

// A car casts when it was drawn with its shadow state and its body mesh.
int CanCast(const Car& car) {
  if (!car.DrawnFlag || !(car.ShadowOn || car.SkyShadowOn) || !car.SolidMesh) return 0;
  const int element = (car.ShadowDetail & 0xff) - 1;
  return element >= 0 && element < car.SolidMesh->elementCount;
}

void FillCaster(ShadowCaster& c, Car& car, float centre[3]) {
  c.meshes.clear();
  c.elements.clear();
  c.fixedTexture = 0;
  c.givenTexture = nullptr;
  c.texture = nullptr;
  const FixedVec& light = car.ShadowOn ? car.ShadowLightPoint : car.SkyShadowPoint;
  c.lightPosition[0] = Metres(light.x);
  c.lightPosition[1] = Metres(light.y);
  c.lightPosition[2] = Metres(light.z);
  c.baseHeight = car.ShadowBaseHeight;
  const uint8_t shade = car.ShadowOn ? SunShadow
                                     : (uint8_t)(255.0f - (255.0f - SunShadow) * (1.0f - car.SkyShadowStrength) * 3.0f);
  c.colour[0] = c.colour[1] = c.colour[2] = shade;
  // The body as the car drawing placed it this frame.
  car.SolidMesh->worldMatrix = car.LightMatrix;
  c.meshes.push_back(car.SolidMesh);
  c.elements.push_back((car.ShadowDetail & 0xff) - 1);
  centre[0] = Metres(car.Position.x);
  centre[1] = Metres(car.Position.y);
  centre[2] = Metres(car.Position.z);
}

}  // namespace

void PrepareCarShadows(GameSession* session, int* count, Texture* mirror) {
  *count = 0;
  Race* race = CurrentRace;
  if (!session || !race || !CurrentView) return;
  // Nearest first; among equal distances the later slot comes first.
  Car* order[Race::MaxSlots];
  double distance[Race::MaxSlots];
  int n = 0;
  const FixedVec& eye = CurrentView->Position;
  for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i) {
    Car* car = CarInSlot(*race, i);
    if (!car || (mirror && car == session->ViewedCar) || !CanCast(*car)) continue;
    const double dx = Metres(car->Position.x - eye.x), dy = Metres(car->Position.y - eye.y),
                 dz = Metres(car->Position.z - eye.z);
    const double d = dx * dx + dy * dy + dz * dz;
    int at = 0;
    while (at < n && distance[at] < d) ++at;
    for (int k = n; k > at; --k) order[k] = order[k - 1], distance[k] = distance[k - 1];
    order[at] = car;
    distance[at] = d;
    ++n;
  }
  const int taken = n < MaxCarShadows ? n : MaxCarShadows;
  float centres[MaxCarShadows][3];
  for (int i = 0; i < taken; ++i) FillCaster(ShadowCasterTable[i], *order[i], centres[i]);
  *count = taken;
  if (taken == 0) return;
  const GpuViewport viewport = CurrentViewport;
  if (mirror) EndFrame();
  RenderShadowTextures(taken, 0, ShadowTextureSize > 0 ? ShadowTextureSize : 64);
  if (mirror) {
    EndFrame();
    SetRenderTexture(mirror, 1);
    BeginFrame();
  }
  SetViewportRect(viewport.X, viewport.Y, viewport.Width, viewport.Height);
  if (CurrentWorld) MarkShadowReceivers(*CurrentWorld, centres, taken, ShadowReach);
}

int SceneCarShadows(GameSession* session, Texture* mirror) {
  const World* world = CurrentWorld;
  if (Config::ShadowMode <= 0 || !world || world->WorldMeshCount <= 0) return 32;
  if (ShadowTexturesFailed == 1) {
    AddErrorMessage("Warning : shadow error");
    ShadowTexturesFailed = 2;
    return 32;
  }
  if (ShadowTexturesFailed) return 32;
  int count = 0;
  PrepareCarShadows(session, &count, mirror);
  return count > 0 ? count : 32;
}
