/*
 * Starts a frame with the sky: DrawSky takes colours and sizes from the current world, and
 * DrawSkyDisc begins the frame, clears the screen and queues a dome of triangles around the eye.
 * The dome's vertices pass through AddDomeVertex, whose returned batch indexes the triangles are
 * built from. Depth is neither tested nor written while the dome is drawn, so later drawing covers
 * it whatever its radius.
 */
#include "graphics/sky.h"

#include <cmath>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/frame_begin.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/view.h"
#include "world/world.h"

enum { SkyRings = 8, SkySegments = 32 };

void DrawSky() {
  const World* world = CurrentWorld;
  if (!world) return;
  const LightScheme* s = world->CurrentLightScheme();
  uint32_t clear = PackArgb(CurrentView->GroundColour);
  // The fog colour replaces the ground colour only when the scheme has flag bit 2 and haze is
  // switched on.
  if (s && (s->Flags & 2) && Config::HazeEffect) clear = PackArgb(s->FogColour);
  DrawSkyDisc(world->SkyMaterial, s ? s->SunHeading : 0.0f, world->SkyRadius, world->SkyHeight, clear);
}

// A dome point: (x, y, z) turned to the sun's heading, around the eye, in metres.
static int AddDomeVertex(const FixedMatrix& heading, int32_t x, int32_t y, int32_t z, float u, float v,
                         uint32_t colour) {
  FixedVec p;
  FixedMatrixTimesVec(heading, FixedVec{x, y, z}, p);
  const FixedVec& eye = CurrentView->Position;
  return Add3DVertex(FixedToFloatValue(WrapAdd(p.x, eye.x)), FixedToFloatValue(WrapAdd(p.y, eye.y)),
                     FixedToFloatValue(WrapAdd(p.z, eye.z)), u, v, colour);
}

void DrawSkyDisc(Material* material, float sunHeading, float radius, float height, uint32_t clearColour) {
  // A frame that has already begun is left alone, since the clear below would wipe what it holds.
  if (FrameBegun) return;
  FixedMatrix heading;
  // Radians to 16-bit angle units, truncated; a heading out of all range counts as 0.
  const double turn = sunHeading * 10430.0;
  // The range test comes before the cast because converting an oversized double to an integer is
  // undefined; NaN fails both comparisons and gives 0 as well.
  FixedRotationZ(heading, turn > -2e9 && turn < 2e9 ? (uint32_t)(int32_t)turn : 0u);
  const uint32_t colour = material ? 0xFFFFFFFF : PackArgb(CurrentView->SkyHighColour);
  Material* used = material ? material : DefaultMaterial;
  LimitQueuedFrames();
  // The result is ORed in, so a flag set earlier also stops the drawing here.
  NoRenderFlag |= TryBeginFrame();
  if (NoRenderFlag) return;
  if (Config::PlainSky) {
    ClearScreen(PackArgb(CurrentView->SkyHighColour), 1, 1);
    return;
  }
  if (Config::HazeEffect) EnableFog(0);
  ClearScreen(clearColour, 1, 1);
  Set3DMaterial(used);
  SetRenderStateCached(RS_ZWRITEENABLE, 0);
  SetRenderStateCached(RS_ZFUNC, CMP_ALWAYS);

  const int32_t R = FloatToFixed(radius), H = FloatToFixed(height);
  float cosT[SkySegments], sinT[SkySegments];
  for (int j = 0; j < SkySegments; j++) {
    // The negated azimuth of the vertex in radians: 1024 units are pi/32 and 2048 are pi/16, so
    // texture and dome columns line up.
    const float t = -3.1415927f / 32.0f - (float)j * 3.1415927f / 16.0f;
    cosT[j] = std::cos(t);
    sinT[j] = std::sin(t);
  }
  const int apex = AddDomeVertex(heading, 0, 0, H, 0.5f, 0.5f, colour);
  int ring[SkyRings][SkySegments];
  for (int k = 0; k < SkyRings; k++) {
    // Rings go down in steps of 2048 units from the apex; the eighth is at 16384, a quarter turn,
    // where z is set to exactly 0 to put the rim on the horizon. Texture radius grows with the
    // angle: 0.25 for ring k = 3 and 0.5, the edge of the image, for k = 7.
    const int polar = 2048 * (k + 1);
    const int32_t z = k == SkyRings - 1 ? 0 : FixedMul(H, CosTable[polar]);
    const int32_t r = FixedMul(R, SinTable[polar]);
    for (int j = 0; j < SkySegments; j++) {
      const int azimuth = 1024 + 2048 * j;
      const float u = 0.5f - (float)polar * cosT[j] * 0.000030517578f;  // 2^-15
      const float v = 0.5f - (float)polar * sinT[j] * 0.000030517578f;
      ring[k][j] = AddDomeVertex(heading, FixedMul(r, CosTable[azimuth]), FixedMul(r, SinTable[azimuth]), z, u, v,
                                 colour);
    }
  }
  // A fan closes the top; the modulo joins segment 31 back to segment 0.
  for (int j = 0; j < SkySegments; j++) AddBatchTriangle(ring[0][j], ring[0][(j + 1) % SkySegments], apex);
  for (int k = 1; k < SkyRings; k++)
    for (int j = 0; j < SkySegments; j++) {
      const int j1 = (j + 1) % SkySegments;
      AddBatchTriangle(ring[k][j], ring[k][j1], ring[k - 1][j1]);
      AddBatchTriangle(ring[k - 1][j1], ring[k - 1][j], ring[k][j]);
    }
  Flush3DBatch();
  // Restored only after the flush, because the queued dome must be drawn under the states set
  // above.
  SetRenderStateCached(RS_ZFUNC, CMP_LESSEQUAL);
  SetRenderStateCached(RS_ZWRITEENABLE, 1);
  if (Config::HazeEffect) EnableFog(1);
}
