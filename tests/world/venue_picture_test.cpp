// The generated venues drawn through the OpenGL path (headless EGL on Mesa)
// from the first start place of each configuration, read back and kept as
// world_<venue>_<config>_<scheme>.png in the build tree: the road, the verge
// and the sky come out in their own colours, as a race shows them.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/card_config.h"
#include "frame/config_keys.h"
#include "graphics/back_buffer.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "ui/colours.h"
#include "graphics/frame_begin.h"
#include "graphics/sky.h"
#include "graphics/view.h"
#include "physics/rigid_body.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "venue_builder.h"
#include "world/env_texture.h"
#include "world/placed_object.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/track_materials.h"
#include "world/track_table.h"
#include "world/venue_fixture.h"

namespace {

const int Width = 320, Height = 200;

struct Rgb {
  int r, g, b;
};

Rgb At(const std::vector<uint8_t>& rgb, int x, int y) {
  const uint8_t* p = &rgb[((size_t)y * Width + x) * 3];
  return Rgb{p[0], p[1], p[2]};
}

bool Near(Rgb a, const Colour4& b, int tolerance) {
  return std::abs(a.r - b.R) <= tolerance && std::abs(a.g - b.G) <= tolerance && std::abs(a.b - b.B) <= tolerance;
}

std::string Show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
std::string Show(const Colour4& c) { return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B); }

FixedVec Metres(double x, double y, double z) {
  return FixedVec{(int32_t)std::lround(x * 65536), (int32_t)std::lround(y * 65536), (int32_t)std::lround(z * 65536)};
}

// The ground under (x, y) metres: its material, -1 without one.
int GroundMaterial(const World& w, double x, double y, double* height) {
  HitBlock hit{};
  if (!TraceTrackRay(Metres(x, y, -10), FixedVec{0, 0, -70 * 65536}, hit) || !hit.TouchedSurface) return -1;
  *height = hit.HitPosition.z / 65536.0;
  for (int i = 0; i < w.Materials.Count; ++i)
    if (hit.TouchedSurface == &w.Materials.Items[i].Surface) return i;
  return -1;
}

// One frame of the world as the race draws it, from the eye looking along
// the heading (radians, forward (-sin h, cos h)), slightly down.
// With a scheme given, its fog is on after the sky, as in the race scene.
std::vector<uint8_t> Draw(World& w, const FixedVec& eye, double heading, const LightScheme* fog = nullptr) {
  const FixedVec back{(int32_t)std::lround(std::sin(heading) * 65536 * 0.995),
                      (int32_t)std::lround(-std::cos(heading) * 65536 * 0.995), (int32_t)std::lround(0.1 * 65536)};
  MainView.Init(eye, back, 98304, 65536, FixedVec{0, 0, 65536});
  SetFullScreenView();
  w.ApplyLightScheme(0);
  UpdateViewMatrix();
  for (int frame = 0; frame < 2; ++frame) {
    FrameBegun = 0;
    NoRenderFlag = 0;
    DrawSky();
    if (fog) {
      EnableFog(1);
      SetFogColourMode(1);
      SetFogRange(PackArgb(fog->FogColour) | 0xFF000000u, fog->FogStart, fog->FogEnd);
    }
    w.ResetAlphaTree();
    w.Draw(nullptr, 0, 0, 0, 0);
    EndFrame();
  }
  return ReadBackBufferRgb(Width, Height);
}

// A road patch world made current with a daylight scheme and its
// materials' colours and textures; its scheme.
LightScheme& LightPatch(World& w) {
  CurrentWorld = &w;
  LightScheme& scheme = w.LightSchemes[0];
  scheme.ThirdColour = Colour4{140, 175, 225, 0}, scheme.LitColour = Colour4{255, 250, 240, 0};
  scheme.ThirdStrength = scheme.LitStrength = scheme.DistanceFactor = 1.0f;
  scheme.SunElevation = 0.8f;
  w.Materials.ComputeVertexColours();
  for (int i = 0; i < w.Materials.Count; ++i) w.Materials.Items[i].LoadTexture();
  return scheme;
}

class VenuePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    const int opened = OpenHeadlessDevice(Width, Height);
    if (opened < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
    ASSERT_EQ(opened, 1);
    savedSimple_ = CardConfig::SimpleTrack;
    old_ = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
  }
  void TearDown() override {
    if (old_.empty()) return;
    SetProgramFolder(old_);
    CardConfig::SimpleTrack = savedSimple_;
    FreeEnvTexture();
    CurrentWorld = nullptr;
    ReleaseD3D();
    GpuBackendChoice = GPU_BACKEND_RECORDING;
  }
  std::string old_;
  int savedSimple_ = 0;
};

}  // namespace

TEST_F(VenuePicture, EachConfigurationShowsRoadVergeAndSkyFromItsGrid) {
  for (const char* venue : {"Gravenmoor", "Varkfield", "Morrow Ring", "Jessacombe"}) {
    const int row = GetTrackIndex(venue);
    ASSERT_GE(row, 0);
    const TrackInfo* info = &TrackTable[row];
    for (int config = 1; config <= info->ConfigCount; ++config)
      for (int scheme = 0; scheme < info->LightSchemeCount; ++scheme) {
        SCOPED_TRACE(std::string(venue) + " config " + std::to_string(config) + " scheme " + std::to_string(scheme));
        World w;
        ASSERT_TRUE(w.StartLoad(venue, "", 1, 0, config, 0, scheme));
        ASSERT_TRUE(FinishLoad(&w));
        FixedVec start{};
        float heading = 0;
        w.GetStartPosition(&start, &heading, 0);
        double ground = 0;
        const double sx = start.x / 65536.0, sy = start.y / 65536.0;
        ASSERT_GE(GroundMaterial(w, sx, sy, &ground), 0);
        const FixedVec eye = Metres(sx, sy, ground + 1.2);
        const std::vector<uint8_t> rgb = Draw(w, eye, heading);
        char png[128];
        snprintf(png, sizeof png, "/world_%s_%d_%d.png", venue, config, scheme);
        EXPECT_NE(stbi_write_png((std::string(KIVORA_BINARY_DIR) + png).c_str(), Width, Height, 3, rgb.data(), Width * 3), 0);

        // Ground points: 30 m ahead (the road), and 18 m past the road's
        // edge beside it (the verge) where the configuration has a path.
        const double fx = -std::sin(heading), fy = std::cos(heading);
        struct Probe {
          const char* what;
          double x, y;
        };
        std::vector<Probe> probes = {{"ahead", sx + 30 * fx, sy + 30 * fy}};
        if (w.Path && w.Path->NodeCount) {
          int nearest = 0;
          double best = 1e18;
          for (int i = 0; i < w.Path->NodeCount; ++i) {
            const double dx = w.Path->Nodes[i].Position.x / 65536.0 - sx, dy = w.Path->Nodes[i].Position.y / 65536.0 - sy;
            if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = i;
          }
          // About 40 m on, on the side that is in view.
          const PathNode& n = w.Path->Nodes[(nearest + 10) % w.Path->NodeCount];
          const double nx = n.Position.x / 65536.0, ny = n.Position.y / 65536.0;
          for (double side : {n.RightLimit + 18.0, n.LeftLimit - 18.0}) {
            float px = 0, py = 0;
            const double vx = nx + n.Direction.y * side, vy = ny - n.Direction.x * side;
            if (ProjectToScreen(Metres(vx, vy, n.Position.z / 65536.0), &px, &py)) {
              probes.push_back({"verge", vx, vy});
              break;
            }
          }
          EXPECT_EQ(probes.size(), 2u) << "no verge in view";
        }
        int road = -1;
        for (const Probe& p : probes) {
          double z = 0;
          const int m = GroundMaterial(w, p.x, p.y, &z);
          ASSERT_GE(m, 0) << p.what;
          if (road < 0) road = m;
          else EXPECT_NE(m, road) << p.what << ": the verge is not the road";
          float px = 0, py = 0;
          ASSERT_TRUE(ProjectToScreen(Metres(p.x, p.y, z), &px, &py)) << p.what;
          const int col = (int)std::lround((px + 1) * 0.5 * Width), row = (int)std::lround((py + 1) * 0.5 * Height);
          const Rgb got = At(rgb, col < Width ? col : Width - 1, row < Height ? row : Height - 1);
          const Colour4& want = w.Materials.Items[m].LitColour;
          EXPECT_TRUE(Near(got, want, 6)) << p.what << " at " << col << "," << row << ": " << Show(got) << " not "
                                          << Show(want) << " (" << w.Materials.Items[m].MaterialName << ")";
        }
        // Above the horizon the sky picture of the scheme's kind: within
        // the range of its colours.
        const LightScheme* ls = w.CurrentLightScheme();
        ASSERT_TRUE(ls && w.SkyMaterial);
        char sky[17] = {};
        memcpy(sky, ls->SkyTexture, 16);
        static const char* const Kinds[3] = {"sky_clear", "sky_cloudy", "sky_overcast"};
        EXPECT_STREQ(sky, Kinds[ls->Sky % 3]);
        const std::string picture = ReadWholeFile(std::string(KIVORA_GAME_DIR) + "/data/pic/" + sky + ".raw");
        ASSERT_EQ(picture.size(), 64u * 64 * 3) << sky;
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (size_t i = 0; i < picture.size(); ++i) {
          const int c = (uint8_t)picture[i];
          lo[i % 3] = std::min(lo[i % 3], c), hi[i % 3] = std::max(hi[i % 3], c);
        }
        for (int x = 10; x < Width; x += 60) {
          const Rgb got = At(rgb, x, 4);
          const int channels[3] = {got.r, got.g, got.b};
          for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(channels[k] >= lo[k] - 4 && channels[k] <= hi[k] + 4) << "sky at " << x << ": " << Show(got);
        }
        // Fog comes with the overcast schemes.
        EXPECT_EQ(ls->Flags & 1, ls->Sky == 2 ? 1 : 0);
      }
  }
}

// A wall 4 m wide and 2 m high, 10 m ahead of the eye across its view; one
// winding or both.
TEST_F(VenuePicture, AStripShowsOnlyTheSidesItsTrianglesFace) {
  World w;
  ASSERT_TRUE(BuildRoadPatchWorld(-50, 50, -50, 50, &w));
  LightPatch(w);
  struct Case {
    const char* what;
    int windings;  // 1 positive, 2 negative, 3 both
    bool fromFront, seen;
  } cases[] = {
      {"positive from its side", 1, true, true},   {"positive from behind", 1, false, false},
      {"negative from behind", 2, false, true},    {"negative from the front", 2, true, false},
      {"both from the front", 3, true, true},      {"both from behind", 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StripObject s;
    s.X = 0, s.Y = 10 * 65536;
    s.Heading = 0;  // along x: its positive side is -y, towards the eye at the origin
    s.MaterialIndex = VmKerb;
    s.PointCount = 4;
    s.Points = new StripPoint[4]();
    const double offsets[4] = {-2, 2, 2, -2}, heights[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i) s.Points[i].Offset = (int32_t)(offsets[i] * 65536), s.Points[i].Height = (int32_t)(heights[i] * 65536);
    const StripTriangle positive[2] = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}}, negative[2] = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
    s.TriangleCount = c.windings == 3 ? 4 : 2;
    s.Triangles = new StripTriangle[s.TriangleCount];
    int k = 0;
    if (c.windings & 1) s.Triangles[k++] = positive[0], s.Triangles[k++] = positive[1];
    if (c.windings & 2) s.Triangles[k++] = negative[0], s.Triangles[k++] = negative[1];
    s.Prepare();
    EXPECT_EQ(s.Radius > 0, true);
    const FixedVec eye = c.fromFront ? Metres(0, 0, 1) : Metres(0, 20, 1);
    const FixedVec back = c.fromFront ? FixedVec{0, -65536, 0} : FixedVec{0, 65536, 0};
    MainView.Init(eye, back, 98304, 65536, FixedVec{0, 0, 65536});
    SetFullScreenView();
    w.ApplyLightScheme(0);
    UpdateViewMatrix();
    FrameBegun = 0;
    NoRenderFlag = 0;
    DrawSky();
    s.Draw();
    Flush3DBatch();
    EndFrame();
    const std::vector<uint8_t> rgb = ReadBackBufferRgb(Width, Height);
    const Rgb centre = At(rgb, Width / 2, Height / 2 - 4);
    const bool sky = Near(centre, MainView.SkyHighColour, 6);
    EXPECT_EQ(!sky, c.seen) << Show(centre);
    if (c.seen) {
      // Lit red, as the kerb's colour is.
      EXPECT_GT(centre.r, 2 * centre.g) << Show(centre);
      EXPECT_GT(centre.r, 2 * centre.b) << Show(centre);
    }
  }
  CurrentWorld = nullptr;
}

// A long straight road under a scheme with fog, as the race scene sets it
// up: the far road lies nearer the fog colour than the near road, and
// without the fog both are the road's colour.
TEST_F(VenuePicture, FogDrawsTheFarRoadNearerTheFogColour) {
  World w;
  ASSERT_TRUE(BuildRoadPatchWorld(-20, 20, -10, 1200, &w));
  LightScheme& scheme = LightPatch(w);
  scheme.Flags |= 1;
  scheme.FogStart = 150.0f, scheme.FogEnd = 900.0f, scheme.FogColour = Colour4{200, 205, 215, 0};
  // What the loader does after reading: the surface between its strips.
  for (int i = 0; i < w.ObjectCount; ++i)
    if (w.Objects[i]->GetType() == 9) {
      SurfaceObject* surface = static_cast<SurfaceObject*>(w.Objects[i]);
      surface->Start = static_cast<StripObject*>(w.Objects[surface->StartIndex]);
      surface->End = static_cast<StripObject*>(w.Objects[surface->EndIndex]);
    }
  w.PrepareObjects(1);
  w.BuildConfigObjects();
  w.BuildMapSquares();
  auto distance = [](Rgb a, const Colour4& b) { return std::abs(a.r - b.R) + std::abs(a.g - b.G) + std::abs(a.b - b.B); };
  auto pixel = [](const std::vector<uint8_t>& rgb, double y) {
    float px = 0, py = 0;
    EXPECT_TRUE(ProjectToScreen(Metres(0, y, 0), &px, &py)) << y;
    return At(rgb, std::clamp((int)std::lround((px + 1) * 0.5 * Width), 0, Width - 1),
              std::clamp((int)std::lround((py + 1) * 0.5 * Height), 0, Height - 1));
  };
  for (int fog : {1, 0}) {
    SCOPED_TRACE(fog);
    // From 10 m up the far point stands a few rows below the horizon.
    const std::vector<uint8_t> rgb = Draw(w, Metres(0, 0, 10), 0.0, fog ? &scheme : nullptr);
    EnableFog(0);
    const Rgb nearRoad = pixel(rgb, 60), farRoad = pixel(rgb, 500);
    const Colour4& road = w.Materials.Items[VmRoad].LitColour;
    EXPECT_TRUE(Near(nearRoad, road, 6)) << Show(nearRoad) << " not " << Show(road);
    if (fog)
      EXPECT_LT(distance(farRoad, scheme.FogColour) + 20, distance(nearRoad, scheme.FogColour))
          << Show(farRoad) << " against " << Show(nearRoad);
    else
      EXPECT_TRUE(Near(farRoad, road, 6)) << Show(farRoad) << " not " << Show(road);
  }
  CurrentWorld = nullptr;
}

// The start gantry of GP Track seen from the grid: its lamps show the start
// lights as the world step runs them.
TEST_F(VenuePicture, TheGantryShowsTheStartLights) {
  World w;
  ASSERT_TRUE(w.StartLoad("Gravenmoor", "", 1, 0, 1, 0, 0));
  ASSERT_TRUE(FinishLoad(&w));
  ASSERT_EQ(w.LampModel, 5);
  ASSERT_EQ(w.LampCarrierCount, 1);
  const PlacedObject& gantry = *w.LampCarriers[0];
  FixedVec start{};
  float heading = 0;
  w.GetStartPosition(&start, &heading, 0);
  double ground = 0;
  ASSERT_GE(GroundMaterial(w, start.x / 65536.0, start.y / 65536.0, &ground), 0);
  const FixedVec eye = Metres(start.x / 65536.0, start.y / 65536.0, ground + 1.2);
  // Lamp k sits 1.2 m apart across the beam, 5.4 m up.
  auto lampPixel = [&](const std::vector<uint8_t>& rgb, int k) {
    const double across = -1.8 + 1.2 * k, h = gantry.HeadingRadians;
    const FixedVec p = Metres(gantry.X / 65536.0 + across * std::cos(h), gantry.Y / 65536.0 + across * std::sin(h),
                              gantry.PlacedZ / 65536.0 + 5.4);
    float px = 0, py = 0;
    EXPECT_TRUE(ProjectToScreen(p, &px, &py)) << "lamp " << k;
    return At(rgb, std::clamp((int)std::lround((px + 1) * 0.5 * Width), 0, Width - 1),
              std::clamp((int)std::lround((py + 1) * 0.5 * Height), 0, Height - 1));
  };
  // No race: green from the start.
  std::vector<uint8_t> rgb = Draw(w, eye, heading);
  EXPECT_GT(lampPixel(rgb, 3).g, 200) << Show(lampPixel(rgb, 3));
  EXPECT_LT(lampPixel(rgb, 0).r, 150) << Show(lampPixel(rgb, 0));
  // A race with a 6 s start delay: after 3.5 s the first red is lit, green off.
  w.InitWind(5, 6, 0, 0);
  for (int step = 0; step < 350; ++step) w.Step();
  ASSERT_EQ(w.LightState, 1);
  rgb = Draw(w, eye, heading);
  const Rgb red = lampPixel(rgb, 0), second = lampPixel(rgb, 1), green = lampPixel(rgb, 3);
  EXPECT_GT(red.r, 200) << Show(red);
  EXPECT_LT(red.g, 80) << Show(red);
  EXPECT_LT(second.r, 150) << Show(second);
  EXPECT_LT(green.g, 150) << Show(green);
  const std::string png = std::string(KIVORA_BINARY_DIR) + "/world_gantry_first_red.png";
  EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0);
}
