// The track map drawn through the OpenGL path (headless EGL) from a round
// path: the ribbon, the finish and split colours at step 1 only, the viewed
// car's marker; read back and kept as PNG pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "physics/car.h"
#include "race/path_map.h"
#include "race/track_path.h"
#include "test_support/screen_picture.h"
#include "test_support/temp_folder.h"
#include "world/world.h"

namespace {

const int Width = 640, Height = 480;
constexpr int Nodes = 96;
constexpr float Radius = 200.0f;  // metres

// A circle round the origin (turn 1 anticlockwise, -1 clockwise): finish
// at (R, 0), split 1 a quarter on at (0, turn x R), split 2 half way at
// (-R, 0).
void MakeCircle(TrackPath& path, PathNode* nodes, float turn) {
  path.Flags = TrackPath::Closed | TrackPath::Driving;
  path.NodeCount = Nodes;
  path.Nodes = nodes;
  for (int i = 0; i < Nodes; ++i) {
    const float a = turn * 6.2831853f * (float)i / Nodes;
    PathNode& n = nodes[i];
    n.Position = FixedVec{(int32_t)std::lround(Radius * std::cos(a) * 65536.0f),
                          (int32_t)std::lround(Radius * std::sin(a) * 65536.0f), 0};
    n.Direction = Vec3{-turn * std::sin(a), turn * std::cos(a), 0.0f};
    n.LeftLimit = n.LeftOuter = -6.0f;
    n.RightLimit = n.RightOuter = 6.0f;
  }
  path.ExtentX = path.ExtentY = 0;
  path.ExtentRadius = (int32_t)((Radius + 20.0f) * 65536.0f);
  path.FinishNode = 0;
  path.SplitNodes[0] = Nodes / 4;
  path.SplitNodes[1] = Nodes / 2;
  path.SplitNodes[2] = -1;
}

// Where a world point lands: the map of half-size 0.4 from the corner
// (-0.5, -0.5), the view looking along +y.
constexpr float Size = 0.4f;
float ScreenX(float x) { return -0.5f + Size * 0.75f + x * Size / (Radius + 20.0f) * 0.75f; }
float ScreenY(float y) { return -0.5f + Size - y * Size / (Radius + 20.0f); }

int Near(uint32_t rgb, uint32_t want, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (int)(rgb >> shift & 0xFF), b = (int)(want >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) return 0;
  }
  return 1;
}

// The pixels of the colour within 0.02 of a world point.
int CountAround(const ScreenPicture& p, float x, float y, uint32_t colour) {
  const float sx = ScreenX(x), sy = ScreenY(y);
  return p.CountNear(sx - 0.02f, sy - 0.02f, sx + 0.02f, sy + 0.02f, colour, 12);
}

TEST(TrackMap, TheMapShowsTheTimingNodesAtStepOneAndTheViewedCar) {
  TempProgramFolder folder;
  const int started = StartTextDevice(Width, Height, 1);
  if (started < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(started, 1);
  static PathNode nodes[Nodes];
  TrackPath path;
  World world;
  world.Path = &path;
  World* saved = CurrentWorld;
  CurrentWorld = &world;
  Car viewed;
  viewed.Position = FixedVec{0, (int32_t)(-Radius * 65536.0f), 0};
  viewed.Orientation = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  struct Case {
    const char* png;
    int step;
    float extent;  // of the path, metres (0: nothing drawn)
    float turn;
  } cases[] = {{"track_map.png", 1, Radius + 20.0f, 1.0f},
               {"track_map_step2.png", 2, Radius + 20.0f, 1.0f},
               {"track_map_clockwise.png", 1, Radius + 20.0f, -1.0f},
               {"track_map_none.png", 1, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    MakeCircle(path, nodes, c.turn);
    path.ExtentRadius = (int32_t)(c.extent * 65536.0f);
    BeginFrame();
    ClearScreen(0xFF000000, 1, 1);
    DrawPathMap(&path, Vec3{0.0f, 1.0f, 0.0f}, -0.5f, -0.5f, Size, 0xFF808080u, c.step, &viewed, 255);
    EndFrame();
    ScreenPicture picture;
    ASSERT_EQ(picture.Capture(folder.Path(), c.png), 1) << c.png;
    // Just past the finish (going anticlockwise, up the screen's right side),
    // past split 1 (across the top), half way round (the left side).
    const int finish = CountAround(picture, Radius, 15.0f * c.turn, 0xFFFF80);
    const int split = CountAround(picture, -15.0f, Radius * c.turn, 0xE0E0E0);
    const int plainFinish = CountAround(picture, Radius, 15.0f * c.turn, 0x808080);
    const int plainLeft = CountAround(picture, -Radius, -20.0f, 0x808080);
    const int marker = CountAround(picture, 0.0f, -Radius, 0x20E020);
    if (c.extent == 0.0f) {
      EXPECT_EQ(picture.CountNear(-1, -1, 1, 1, 0x000000, 4), Width * Height) << "an extent of 0 draws nothing";
      continue;
    }
    EXPECT_GT(plainLeft, 20) << c.png;
    EXPECT_GT(marker, 10) << c.png << ": the viewed car";
    if (c.step == 1) {
      EXPECT_GT(finish, 20) << c.png;
      EXPECT_GT(split, 20) << c.png;
    } else {
      EXPECT_EQ(finish, 0) << c.png << ": the plain colour at step 2";
      EXPECT_EQ(split, 0) << c.png;
      EXPECT_GT(plainFinish, 20) << c.png;
    }
    // Outside the ring stays black.
    EXPECT_EQ(picture.At(ScreenX(0.0f), ScreenY(0.0f)), 0u) << c.png;
  }
  path.Nodes = nullptr;
  path.NodeCount = 0;
  world.Path = nullptr;
  CurrentWorld = saved;
  StopTextDevice();
}

}  // namespace
