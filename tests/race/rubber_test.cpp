// Rubber on the road: the cross points' colours from their learnt band, the
// band moved by a car's tyres, and a session's rubber kept in the
// path-information file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "frame/config_keys.h"
#include "physics/car.h"
#include "race/race.h"
#include "race/rubber.h"
#include "race/track_path.h"
#include "test_support/car_drive.h"
#include "test_support/path_script.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"
#include "world/track_materials.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

// Follows the band of rubber that each path node keeps as three cross points, left, centre and
// right. UpdateCrossPoints turns their learnt offsets and darkness into positions and colours,
// whose top byte is the opacity checked here, while UpdateRubber shifts the band according to a
// car's tyre slip. The last test runs a whole session and reads the band back from its file.
// CurrentWorld and the Config rubber values are shared by the whole program, so the tests set what
// they need and reset it at the end.
int Alpha(const PathCrossPoint& p) { return (int)(p.Colour >> 24); }

// Puts the node at x = 10 m, y = 20 m, heading along +y, so that right is +x and a lateral offset
// changes x alone. The road reaches 5 m to each side.
void MakeStraight(PathNode& node) {
  node.Position = FixedVec{10 * 65536, 20 * 65536, 0};
  node.Direction = Vec3{0.0f, 1.0f, 0.0f};
  node.LeftLimit = -5.0f;
  node.RightLimit = 5.0f;
}

TEST(Rubber, AWiderBandIsDrawnThinnerAndNothingUnknownIsDrawn) {
  World* saved = CurrentWorld;
  // With no world there is no ground surface to consult, so the band's width and darkness alone
  // decide the colour.
  CurrentWorld = nullptr;
  const float dark = Config::RubberDark;
  // The expected opacities below are worked out with this factor, whatever the configuration
  // holds.
  Config::RubberDark = 0.8f;
  struct Case {
    float left, right, darkness;
    int alpha;  // of every point
  } cases[] = {
      {-1.0f, 1.0f, 0.5f, 102},  // 2 m: 0.5 x 0.8 x 255
      {-0.5f, 0.5f, 0.5f, 102},  // narrower draws no darker
      {-2.0f, 2.0f, 0.5f, 51},   // 4 m: half
      {-1.0f, 1.0f, 3.0f, 204},  // darkness beyond 1 is full
      {-1.0f, 1.0f, -1.0f, 0},
      {-1.0f, 1.0f, NAN, 0},
  };
  for (const Case& c : cases) {
    PathNode node;
    MakeStraight(node);
    node.CrossPoints[0].Lateral = c.left;
    node.CrossPoints[1].Lateral = 0.0f;
    node.CrossPoints[2].Lateral = c.right;
    for (PathCrossPoint& p : node.CrossPoints) p.Darkness = c.darkness;
    // The second pointer may be null when the caller does not want the answer about the surface.
    node.UpdateCrossPoints(nullptr, nullptr);
    for (const PathCrossPoint& p : node.CrossPoints) EXPECT_EQ(Alpha(p), c.alpha) << c.left << " " << c.darkness;
    // For an offset of -1 the point lands at x = 9 m, with y unchanged.
    EXPECT_EQ(node.CrossPoints[0].Point.x, node.Position.x + (int32_t)std::lround(c.left * 65536.0f))
        << "to the left along the side vector";
    EXPECT_EQ(node.CrossPoints[2].Point.y, node.Position.y);
    EXPECT_EQ(node.CrossPoints[0].Lateral, c.left) << "the learnt values stay";
  }
  Config::RubberDark = dark;
  CurrentWorld = saved;
}

// The lateral offset right of the node where the ground takes no rubber.
float FirstPlaceWithoutRubber(const PathNode& node) {
  // Probes outward from the road edge every half metre, at most 60 times.
  for (float lateral = node.RightLimit; lateral < node.RightLimit + 30.0f; lateral += 0.5f) {
    HitBlock hit{};
    // The side vector is the direction turned to the right, (y, -x), scaled to 16.16 fixed point.
    const FixedVec p{node.Position.x + (int32_t)std::lround(lateral * 65536.0f * node.Direction.y),
                     node.Position.y - (int32_t)std::lround(lateral * 65536.0f * node.Direction.x), node.Position.z};
    // A ray that hits nothing does not end the search: it takes a touched surface whose kind
    // refuses rubber.
    if (TraceTrackRay(FixedVec{p.x, p.y, p.z - 4 * 65536}, FixedVec{0, 0, -6 * 65536}, hit) && hit.TouchedSurface &&
        !SurfaceTakesRubber(hit.TouchedSurface->Kind))
      return lateral;
  }
  // NaN means no such place within 30 m; the caller must test for it before using the offset.
  return NAN;
}

TEST(Rubber, APointOverGrassIsNeverDrawn) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  CurrentWorld = world.get();
  const float dark = Config::RubberDark;
  Config::RubberDark = 0.8f;
  PathNode& node = world->Path->Nodes[world->Path->FinishNode + 5];
  const float grass = FirstPlaceWithoutRubber(node);
  ASSERT_TRUE(std::isfinite(grass)) << "grass beside the road";
  node.CrossPoints[0].Lateral = -1.0f;
  node.CrossPoints[1].Lateral = 0.0f;
  node.CrossPoints[2].Lateral = grass;
  // Full darkness on all three points means that a blank one can only be due to the ground under
  // it.
  for (PathCrossPoint& p : node.CrossPoints) p.Darkness = 1.0f;
  // Starts at a value that is neither yes nor no, so the check below proves that the call wrote
  // its answer.
  int rubber = -1;
  node.UpdateCrossPoints(nullptr, &rubber);
  EXPECT_EQ(rubber, 1) << "the centre is on the road";
  EXPECT_GT(Alpha(node.CrossPoints[1]), 0);
  EXPECT_EQ(node.CrossPoints[2].Colour, 0u) << "over grass at " << grass << " m";
  // Laid on the ground, a little above it.
  EXPECT_NEAR(node.CrossPoints[1].Point.z, node.Position.z, 2 * 65536);
  Config::RubberDark = dark;
  CurrentWorld = nullptr;
}

TEST(Rubber, TheTyresSlipMovesTheBandAndAWheelWithoutAPeakAddsNothing) {
  World* saved = CurrentWorld;
  CurrentWorld = nullptr;
  CarDrive drive;
  Car* car = drive.AddCar(0, 0.0f, 0.0f);
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->WheelCount, 4);
  const float lay = Config::RubberLay;
  Config::RubberLay = 1.0f;
  // The peak of 0 is the edge case: slip measured against it would be a division by zero.
  struct Case {
    const char* what;
    float leftSlip, rightSlip, peak;
    float side;  // the car's side offset
  } cases[] = {
      {"both sides at the peak", 1.0f, 1.0f, 1.0f, 0.0f},
      {"the right side only", 0.0f, 1.0f, 1.0f, 2.0f},
      {"no peak slip value", 1.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    PathNode node;
    MakeStraight(node);
    car->PathLateral = c.side;
    for (int i = 0; i < 4; ++i) {
      Wheel& w = car->Wheels[i];
      w.PeakSlip = c.peak;
      // A Side of 1 marks the right wheels. The slips are given per side, so the second case works
      // the right tyres alone.
      w.SlipMagnitude = w.Side == 1.0f ? c.rightSlip : c.leftSlip;
      // Each wheel carries a quarter of the car's weight, so the load does not favour a side.
      w.Load = car->Mass * 9.81f / 4.0f;
    }
    // Many repeats let the band settle, because the checks below compare it with final values to
    // within 0.01.
    for (int k = 0; k < 400; ++k) UpdateRubber(car, &node);
    const PathCrossPoint* p = node.CrossPoints;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(p[i].Lateral) && std::isfinite(p[i].Darkness)) << c.what;
      EXPECT_GE(p[i].Lateral, node.LeftLimit) << c.what;
      EXPECT_LE(p[i].Lateral, node.RightLimit) << c.what;
    }
    // The darkness must be exactly 0, not merely small. The order of the points is not asked of
    // this case, so the rest is skipped.
    if (c.peak == 0.0f) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i].Darkness, 0.0f) << c.what;
      continue;
    }
    EXPECT_LT(p[0].Lateral, p[1].Lateral) << c.what;
    EXPECT_LT(p[1].Lateral, p[2].Lateral) << c.what;
    // The small allowance lets the centre be equal to the left point.
    EXPECT_GT(p[1].Darkness, p[0].Darkness - 1e-6f) << c.what << ": the centre darkest";
    if (c.leftSlip == 0.0f) {
      EXPECT_LT(p[0].Darkness, 0.01f) << c.what;
      EXPECT_NEAR(p[2].Darkness, 0.25f, 0.01f) << c.what << ": two wheels of four at the peak";
      // The car sits 2 m right of the centre and only its right wheels lay rubber, so the middle
      // of the band must lie further right than the car.
      EXPECT_GT(p[1].Lateral, c.side) << c.what << ": the centre toward the working side";
    } else {
      EXPECT_NEAR(p[1].Lateral, c.side, 0.01f) << c.what;
    }
  }
  Config::RubberLay = lay;
  drive.Scene.List.Remove(car);
  CurrentWorld = saved;
}

// PrepareVenueRace receives nothing but the race, so the world reaches it through this pointer,
// which must be set before the session screen is made.
World* Venue = nullptr;
void PrepareVenueRace(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = 2;
  std::snprintf(race.Track, sizeof race.Track, "Gravenmoor");
}

// After a driver's laps the band lies along its line, and the next session
// on the configuration finds it in the path-information file.
TEST(Rubber, ALapsRubberSurvivesTheSession) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  // The test clears and reloads the nodes of Path, which only works if the path information
  // belongs to that same path.
  ASSERT_EQ(world->InfoPath, world->Path);
  Venue = world.get();
  TempProgramFolder folder;
  folder.Write("data/knw/.keep", "");
  TrackPath& path = *world->Path;
  const float lay = Config::RubberLay;
  Config::RubberLay = 0.6f;
  {
    // The enclosing block sets the session's lifetime: the band is in the file only once the
    // screen is gone, so nothing may read it earlier.
    SessionScreen screen(1, 0, -1, 0, 0, PrepareVenueRace);
    Race& race = *screen.Record;
    PathScript scripts[1];
    DriveAlongPath(race, scripts);
    // Runs in slices of 500 steps and looks for the finish between them, giving up after 80
    // slices; the check after the loop then reports a car that never finished.
    for (uint32_t step = 0; step < 40000 && !screen.CarAt(0)->Finished; step += 500)
      screen.RunToStep(screen.Step() + 500, {10});
    ASSERT_TRUE(screen.CarAt(0)->Finished);
    int laid = 0, centreDarkest = 0;
    for (int i = 0; i < path.NodeCount; ++i) {
      const PathCrossPoint* p = path.Nodes[i].CrossPoints;
      // Nodes without rubber at the centre are left out of both counts, so the second share is
      // taken of the marked nodes only.
      if (p[1].Darkness <= 0.0f) continue;
      ++laid;
      centreDarkest += p[1].Darkness >= p[0].Darkness && p[1].Darkness >= p[2].Darkness;
      EXPECT_LE(p[0].Lateral, p[2].Lateral) << i;
    }
    // Multiplying before dividing keeps the integer share right: 305 nodes give 2745 / 10 = 274.
    EXPECT_GT(laid, path.NodeCount * 9 / 10) << "rubber on the whole lap";
    EXPECT_GT(centreDarkest, laid * 9 / 10) << "darkest near the line";
  }
  // The session has ended: the band is in the file, and comes back.
  ASSERT_FALSE(folder.Read("data/knw/GV1.trs").empty());
  std::vector<PathCrossPoint> learnt;
  for (int i = 0; i < path.NodeCount; ++i)
    for (PathCrossPoint& p : path.Nodes[i].CrossPoints) {
      // Each point is copied and then cleared, so values found after loading can only have come
      // from the file.
      learnt.push_back(p);
      p.Lateral = 0.0f;
      p.Darkness = 0.0f;
    }
  // Set again here instead of relying on what the ended session left in it.
  CurrentWorld = world.get();
  world->LoadPathInfo();
  size_t k = 0;
  for (int i = 0; i < path.NodeCount; ++i)
    for (const PathCrossPoint& p : path.Nodes[i].CrossPoints) {
      // k follows the order in which the points were copied, three to a node. The comparison is
      // exact, so the file must keep the floats without rounding.
      EXPECT_EQ(p.Lateral, learnt[k].Lateral) << i;
      EXPECT_EQ(p.Darkness, learnt[k].Darkness) << i;
      ++k;
    }
  Config::RubberLay = lay;
  CurrentWorld = nullptr;
  Venue = nullptr;
}

}  // namespace
