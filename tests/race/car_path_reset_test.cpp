#include <gtest/gtest.h>

#include <cmath>

#include "frame/constants.h"
#include "physics/car.h"
#include "race/car_path_reset.h"
#include "race/car_progress.h"
#include "race/path_follower.h"
#include "test_support/car_drive.h"
#include "world/world.h"

namespace {

// A node at the origin heading +y: road edges 4 m left and 6 m right, outer
// limits 8 m and 10 m.
void StraightNode(PathNode& n, float y = 0.0f) {
  n.Position = FixedVec{0, FloatToFixed(y), 0};
  n.Direction = Vec3{0.0f, 1.0f, 0.0f};
  n.LeftLimit = -4.0f;
  n.RightLimit = 6.0f;
  n.LeftOuter = -8.0f;
  n.RightOuter = 10.0f;
}

TEST(ResetCarToPath, TurnsTowardTheCentreByHowFarAcrossTheCarStands) {
  PathNode n;
  StraightNode(n);
  const float q = Pi * 0.25f;
  const struct {
    float s, turn;  // side offset (m); the heading in quarter turns of pi/4
  } cases[] = {
      {-20.0f, -2.0f},  // far beyond the left limit: at most 90 degrees
      {-12.0f, -2.0f},  // beyond by the whole margin (l - L = 4 m)
      {-10.0f, -1.5f},  {-8.0f, -1.0f}, {-4.0f, -0.5f}, {0.0f, 0.0f},
      {5.0f, 0.5f},     {10.0f, 1.0f},  {12.0f, 1.5f},  {14.0f, 2.0f}, {40.0f, 2.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(ResetHeading(n, c.s), c.turn * q, 1e-5f) << c.s;
  // Outer limits on the edges: beyond them the full 90 degrees at once.
  n.LeftOuter = n.LeftLimit;
  n.RightOuter = n.RightLimit;
  EXPECT_NEAR(ResetHeading(n, -4.5f), -2.0f * q, 1e-5f);
  EXPECT_NEAR(ResetHeading(n, 6.5f), 2.0f * q, 1e-5f);
  // The heading follows the node's direction: along -x is a quarter turn left.
  n.Direction = Vec3{-1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(ResetHeading(n, 0.0f), Pi * 0.5f, 1e-5f);
}

TEST(ResetCarToPath, ACarPastAnEdgeComesBackInsideTheOuterLimit) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  const float a = car->HalfWidth;
  ASSERT_GT(a, 0.5f);
  PathNode n;
  StraightNode(n, 30.0f);
  const struct {
    float s, x;  // side offset before; x after (the node is at x = 0)
  } cases[] = {
      {27.0f, 10.0f - a},  // 21 m right of the edge: right outer limit - half width
      {-30.0f, -8.0f + a},
      {6.0f - a + 0.01f, 6.0f - a + 0.01f},  // over the edge by a centimetre: across to the node
  };
  for (const auto& c : cases) {
    car->PathLateral = c.s;
    car->SetPosition(FixedVec{FloatToFixed(c.s), FloatToFixed(50.0f), 0});
    ResetCarToPath(*car, n);
    EXPECT_NEAR(FixedToFloatValue(car->Position.x), c.x, 1e-3f) << c.s;
    EXPECT_NEAR(FixedToFloatValue(car->Position.y), 30.0f, 1e-3f) << c.s;
    EXPECT_NEAR(car->PathLateral, c.x, 1e-4f) << c.s;
  }
  // Within the edges the car is only turned where it stands.
  car->PathLateral = 2.0f;
  car->SetPosition(FixedVec{FloatToFixed(2.0f), FloatToFixed(50.0f), 0});
  ResetCarToPath(*car, n);
  EXPECT_NEAR(FixedToFloatValue(car->Position.y), 50.0f, 1e-3f);
  EXPECT_NEAR(car->PathLateral, 2.0f, 1e-6f);
  EXPECT_FALSE(std::isnan(car->Orientation.m[0]));
}

// Ten nodes 10 m apart up the y axis, open at both ends.
struct OpenPath {
  PathNode nodes[10];
  TrackPath path;
  OpenPath() {
    for (int i = 0; i < 10; ++i) {
      nodes[i].Position = FixedVec{0, FloatToFixed(10.0f * (float)i), 0};
      nodes[i].Direction = Vec3{0.0f, 1.0f, 0.0f};
      nodes[i].LeftLimit = nodes[i].LeftOuter = -5.0f;
      nodes[i].RightLimit = nodes[i].RightOuter = 5.0f;
    }
    path.Nodes = nodes;
    path.NodeCount = 10;
  }
};

// The follower never passes the last node of an open path; a car more than
// 20 m beyond either end is put back on it.
TEST(CarProgress, AnOpenPathsEndsHoldTheFollowerAndResetFarCars) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  OpenPath open;
  World* world = CurrentWorld;
  ASSERT_NE(world, nullptr);
  TrackPath* saved = world->Path;
  world->Path = &open.path;
  open.path.LightImageCount = world->LightSchemeCount;
  const struct {
    float y, vy;
    int node;
    int reset;  // placed at rest
  } cases[] = {
      {85.0f, 5.0f, 8, 0},  {109.0f, 5.0f, 8, 0},   {110.5f, 5.0f, 8, 1},
      {5.0f, -5.0f, 0, 0},  {-19.0f, -5.0f, 0, 0}, {-20.5f, -5.0f, 0, 1},
  };
  for (const auto& c : cases) {
    car->SetPosition(FixedVec{0, FloatToFixed(c.y < 0.0f ? 5.0f : std::min(c.y, 85.0f)), 0});
    car->Follower->Reset();
    car->Velocity = Vec3{};
    UpdateCarProgress(*car, 0.01f);  // find the node first
    car->SetPosition(FixedVec{0, FloatToFixed(c.y), 0});
    car->Velocity = Vec3{0.0f, c.vy, 0.0f};
    car->PathLateral = 0.0f;
    UpdateCarProgress(*car, 0.01f);
    EXPECT_EQ(car->Follower->Node, c.node) << c.y;
    EXPECT_EQ(car->Velocity.y == 0.0f, c.reset == 1) << c.y;
  }
  world->Path = saved;
}

}  // namespace
