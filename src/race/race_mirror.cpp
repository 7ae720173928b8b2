// The rear-view mirror: the scene from the in-car camera looking back,
// rendered into a 512 x 512 texture cleared to the fog colour with the
// detail settings coarser, and its on-screen form as a quad flipped left to
// right under the top of the screen.
#include "race/race_mirror.h"

#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "graphics/view.h"
#include "race/game_session.h"
#include "race/session_camera.h"
#include "screens/custom_views.h"
#include "ui/panels.h"
#include "world/world.h"

namespace {

// The detail settings the mirror doubles and then halves back.
void ScaleMirrorDetail(int up) {
  int* doubled[] = {&Config::NoTrees, &Config::NoFlags, &Config::NoRubber, &Config::LowResWheels, &Config::ShadowMode};
  for (int* v : doubled) *v = up ? *v * 2 : *v / 2;
}

// The mirror setting of the view: "Mirror Internal " in view 3, the custom
// view's in view 4.
int MirrorModeOfView() { return ViewMode == 3 ? Config::MirrorInternal : ViewMode == 4 ? CustomView.MirrorMode : 0; }

}  // namespace

Material* RenderSessionMirror(GameSession* session) {
  const int mode = MirrorModeOfView();
  if (!session->ViewedCar || session->FreeViewActive || !mode) return nullptr;
  Material* mirror = mode == 2 ? SharedMaterials.MirrorV : SharedMaterials.MirrorT;
  Texture* texture = mirror ? mirror->texture : nullptr;
  if (!texture || !texture->texture || !CurrentView) return nullptr;
  const View saved = *CurrentView;
  const float fov = FovFactor, lod = LodDistanceScale;
  ScaleMirrorDetail(1);
  if (Config::MirrorLOD > 0.0f) LodDistanceScale /= Config::MirrorLOD;
  uint32_t fog = 0xFF000000u;
  if (const World* world = CurrentWorld)
    if (const LightScheme* scheme = world->CurrentLightScheme()) fog |= PackArgb(scheme->FogColour);
  SetRenderTexture(texture, 1);
  BeginFrame();
  ClearScreen(fog, 1, 1);
  PlaceInCarCamera(session, 1);
  FovFactor = 1.0f;
  UpdateViewMatrix();
  SetupView(0, 0, 512, 512, 256, 256);
  DrawGameScene(session, texture);
  EndFrame();
  RestoreBackBuffer();
  FovFactor = fov;
  LodDistanceScale = lod;
  ScaleMirrorDetail(0);
  *CurrentView = saved;
  return mirror;
}

void DrawOnScreenMirror(const GameSession& session, Material* mirror, int letterbox) {
  if (!mirror || !(MirrorModeOfView() == 2 || MirrorModeOfView() == 3) || session.LookDirection) return;
  float y0 = -0.65f, h = 0.075f;
  if (!letterbox) {
    const float pitch = std::fmin(1.0f, std::fmax(0.0f, session.ViewPitch / (-Pi / 8)));
    y0 = -0.8333f - 0.0666f * pitch;
    h = 0.08333f;
  }
  const float k = TripleScreenFlag ? 1.5f : 0.5f;
  const float dv = DisplayWidth > 0 ? k * (float)DisplayHeight * h / ((float)DisplayWidth * 0.3f) : 0.25f;
  SetScreenMaterial(mirror);
  // Flipped left to right: u runs from 1 at the left edge to 0.
  const int a = AddScreenVertex(-0.3f, y0 - h, 1.0f, 0.5f - dv, 0xFFFFFFFFu);
  const int b = AddScreenVertex(0.3f, y0 - h, 0.0f, 0.5f - dv, 0xFFFFFFFFu);
  const int c = AddScreenVertex(0.3f, y0 + h, 0.0f, 0.5f + dv, 0xFFFFFFFFu);
  const int d = AddScreenVertex(-0.3f, y0 + h, 1.0f, 0.5f + dv, 0xFFFFFFFFu);
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(a, c, d);
  FlushScreenBatch();
  const float f = 0.006f;
  QueueFilledRect(-0.3f - f, y0 - h - f, 0.3f + f, y0 - h, 0xFF000000u);
  QueueFilledRect(-0.3f - f, y0 + h, 0.3f + f, y0 + h + f, 0xFF000000u);
  QueueFilledRect(-0.3f - f, y0 - h, -0.3f, y0 + h, 0xFF000000u);
  QueueFilledRect(0.3f, y0 - h, 0.3f + f, y0 + h, 0xFF000000u);
  FlushPanelBatch();
}
