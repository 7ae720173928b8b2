#include <gtest/gtest.h>

#include "world/world.h"

namespace {

int32_t M(float metres) { return FloatToFixed(metres); }

// Two zones: one along x around (100, 0), 20 m x 6 m; one along y (turned a
// quarter) around (100, 30), 10 m x 4 m, with the lower limit. The common
// centre is (100, 10), radius 40 m.
struct PitWorld {
  PitLaneZone zones[2];
  World world;
  PitWorld() {
    zones[0] = PitLaneZone{M(100), M(0), 1.0f, 0.0f, 10.0f, 3.0f, 80};
    zones[1] = PitLaneZone{M(100), M(30), 0.0f, 1.0f, 5.0f, 2.0f, 60};
    world.PitZones[0] = &zones[0];
    world.PitZones[1] = &zones[1];
    world.PitZoneCount = 2;
    world.PitZoneCentreX = M(100);
    world.PitZoneCentreY = M(10);
    world.PitZoneRadiusSq = 40.0f * 40.0f;
  }
};

TEST(PitLaneZone, PointsMustLieStrictlyInsideAZoneAndWithinTheRadius) {
  PitWorld w;
  struct Case {
    float x, y;
    int zone;  // -1 none
  } cases[] = {
      {100, 0, 0},      {109.9f, 2.9f, 0}, {110, 0, -1},  {100, 3, -1},  {90.1f, -2.9f, 0},
      {100, 34.9f, 1},  {101.9f, 30, 1},   {100, 35, -1}, {102, 30, -1}, {104, 30, -1},
      {130, 0, -1},     {100, 100, -1},
  };
  for (const Case& c : cases) {
    const PitLaneZone* found = w.world.FindPitLaneZone(M(c.x), M(c.y));
    const PitLaneZone* expected = c.zone < 0 ? nullptr : &w.zones[c.zone];
    EXPECT_EQ(found, expected) << c.x << ", " << c.y;
  }
}

TEST(PitLaneZone, TheRadiusRejectsPointsInsideAZone) {
  PitWorld w;
  // (100, 0) lies inside zone 0, 10 m from the centre.
  w.world.PitZoneRadiusSq = 100.0f;  // exactly 10 m: not below, rejected
  EXPECT_EQ(w.world.FindPitLaneZone(M(100), M(0)), nullptr);
  w.world.PitZoneRadiusSq = 100.5f;
  EXPECT_EQ(w.world.FindPitLaneZone(M(100), M(0)), &w.zones[0]);
}

TEST(PitLaneZone, TheFirstZoneInOrderWinsWhereZonesOverlap) {
  PitWorld w;
  w.zones[1] = w.zones[0];
  EXPECT_EQ(w.world.FindPitLaneZone(M(100), M(0)), &w.zones[0]);
}

TEST(PitLaneZone, SpeedLimitIsTheSmallestZoneLimit) {
  PitWorld w;
  EXPECT_EQ(w.world.GetSpeedLimit(), 60);
  w.world.PitZoneCount = 1;
  EXPECT_EQ(w.world.GetSpeedLimit(), 80);
  w.world.PitZoneCount = 0;
  EXPECT_EQ(w.world.GetSpeedLimit(), 255);
  EXPECT_EQ(w.world.FindPitLaneZone(M(100), M(0)), nullptr);
  World* saved = CurrentWorld;
  CurrentWorld = nullptr;
  EXPECT_EQ(WorldSpeedLimit(), 255);
  CurrentWorld = &w.world;
  w.world.PitZoneCount = 2;
  EXPECT_EQ(WorldSpeedLimit(), 60);
  CurrentWorld = saved;
}

}  // namespace
