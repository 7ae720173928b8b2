// A car drawn outside a race (the garage, car selection): its own camera
// looking at it from the given heading and distance, lit from a turn of
// that heading, with no track world.
#include <cmath>

#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/car_draw.h"
#include "graphics/lights.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "world/world.h"

namespace {

View PreviewView;

FixedVec Turned(uint32_t heading, uint32_t pitch) {
  FixedMatrix m;
  FixedRotationZX(m, heading, pitch);
  FixedVec out;
  FixedMatrixTimesVec(m, FixedVec{0, 65536, 0}, out);
  return out;
}

}  // namespace

void DrawCarPreview(Car& car, int heading, int lightTurn, float x, float y, float z, float distance,
                    float fovFactor) {
  if (DedicatedMode || !CurrentView) return;
  World* const world = CurrentWorld;
  View* const view = CurrentView;
  const float fov = FovFactor;
  CurrentWorld = nullptr;
  // The scene's colours, this camera's place and light.
  PreviewView = *view;
  const FixedVec savedLight = PreviewView.WorldLightDirection;
  View& v = PreviewView;
  v.DistanceFactor = FloatToFixed(distance);
  v.Direction = Turned((uint32_t)heading, 0x444);
  v.HasAxes = 0;  // not the in-car camera's axes the scene may have left
  v.Position = FixedVec{FloatToFixed(FixedToFloatValue(v.Direction.x) * distance + x),
                        FloatToFixed(FixedToFloatValue(v.Direction.y) * distance + y),
                        FloatToFixed(FixedToFloatValue(v.Direction.z) * distance + z)};
  const uint32_t lightHeading = (uint32_t)(heading + lightTurn) & 0xffff;
  v.WorldLightDirection = Turned(lightHeading, 0x2aaa);
  EnvMapScale = FixedToFloatValue(CosTable[lightHeading]);
  EnvMapRotation = FixedToFloatValue(SinTable[lightHeading]);
  FovFactor = fovFactor;
  CurrentView = &v;
  UpdateViewMatrix();
  car.DrawCar(3);
  if (car.BodyElement != -1) car.DrawCarBody(1);
  v.WorldLightDirection = savedLight;
  FovFactor = fov;
  CurrentView = view;
  UpdateViewMatrix();
  CurrentWorld = world;
}
