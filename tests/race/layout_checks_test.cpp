// The layout's circles and autocross gates as a car meets them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "physics/car.h"
#include "race/layout_checks.h"
#include "race/race.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/layout_route.h"
#include "world/world.h"

namespace {

FixedVec P(float x, float y) { return FixedVec{FloatToFixed(x), FloatToFixed(y), 0}; }

struct LayoutRig {
  Race race;
  World world;
  Car car;
  LayoutRig() {
    InitTextPalette();
    ClearMessages();
    race.SlotCount = 1;
    race.Slots[0].Car = &car;
    race.RaceLength = 5;
    race.SessionState = 1;
    CurrentRace = &race;
    CurrentWorld = &world;
    LayoutCircleCount = 0;
    LayoutRoute = LayoutRouteRecord{};
  }
  ~LayoutRig() {
    race.Slots[0].Car = nullptr;
    CurrentRace = nullptr;
    CurrentWorld = nullptr;
    LayoutCircleCount = 0;
    LayoutRoute = LayoutRouteRecord{};
  }
  void AddCircle(float x, float y, int radius, int restricted, int routeIndex) {
    LayoutCircle& c = LayoutCircles[LayoutCircleCount++];
    c = LayoutCircle{};
    c.Record.Index = 255;
    c.Record.Flags = (uint8_t)((restricted ? 0x80 : 0) | radius << 2);
    c.Record.Heading = (uint8_t)routeIndex;
    c.Transform.Translation = P(x, y);
  }
  // Drives along y from y0 to y1 at x in 0.5 m steps, checking the circles.
  void DriveCircles(float x, float y0, float y1) {
    for (float y = y0; y <= y1; y += 0.5f) {
      car.Position = P(x, y);
      CheckLayoutCircles(car);
    }
  }
  int Count(const char* text) const {
    int n = 0;
    for (const MessageLine& m : ShownMessages) n += m.Text[0] && std::string(m.Text) == text;
    return n;
  }
};

TEST(LayoutChecks, ARestrictedAreaPenalisesOncePerTouch) {
  LayoutRig rig;
  rig.AddCircle(0.0f, 20.0f, 4, 1, 0);
  rig.DriveCircles(0.0f, 0.0f, 40.0f);
  EXPECT_EQ(rig.Count("Restricted area"), 1);
  EXPECT_EQ(rig.car.TimePenalty, 6000) << "60 s offline";
  rig.DriveCircles(4.5f, 0.0f, 40.0f);  // passing beside it: outside the radius
  EXPECT_EQ(rig.Count("Restricted area"), 1);
  rig.race.SessionState = 0;  // no race kind: circles are not looked at
  rig.car.LastCircle = 255;
  rig.DriveCircles(0.0f, 0.0f, 40.0f);
  EXPECT_EQ(rig.Count("Restricted area"), 1);
}

TEST(LayoutChecks, RouteCheckersInTheirOrder) {
  LayoutRig rig;
  rig.AddCircle(0.0f, 10.0f, 3, 0, 0);
  rig.AddCircle(0.0f, 30.0f, 3, 0, 2);  // index 1 was skipped: a wrong route
  rig.AddCircle(0.0f, 50.0f, 3, 0, 1);
  rig.AddCircle(0.0f, 70.0f, 3, 0, 2);
  rig.DriveCircles(0.0f, 0.0f, 40.0f);
  EXPECT_EQ(rig.car.NextRouteChecker, 1);
  EXPECT_EQ(rig.Count("Wrong route"), 1) << "one message and one penalty, not one a step";
  EXPECT_EQ(rig.car.TimePenalty, 6000);
  rig.DriveCircles(0.0f, 40.0f, 80.0f);
  EXPECT_EQ(rig.car.NextRouteChecker, 3);
  EXPECT_EQ(rig.Count("Wrong route"), 1);
  // Going back over a checker already passed (a lower index) says nothing.
  rig.DriveCircles(0.0f, 0.0f, 12.0f);
  EXPECT_EQ(rig.Count("Wrong route"), 1);
}

// A route of a finish at y = 0 and checkpoint 1 at y = 50 (gates across
// the y axis, 5 m half width): a split counts when the car crosses the next
// gate forwards inside its width.
TEST(LayoutChecks, GatesTimeTheRouteForwardsInsideTheirWidth) {
  LayoutRig rig;
  rig.world.CheckpointCount = 2;
  LayoutRoute.PointCount = 2;
  const float gateY[2] = {0.0f, 50.0f};
  for (int g = 0; g < 2; ++g) {
    RoutePoint& p = LayoutRoute.Points[g];
    p.X = 0, p.Y = FloatToFixed(gateY[g]);
    p.ForwardX = 0, p.ForwardY = 65536;
    p.LateralX = 65536, p.LateralY = 0;
    p.HalfWidth = 5 << 16;
  }
  rig.car.StartRaceTiming();
  ASSERT_EQ(rig.car.TimingState, 2);
  auto drive = [&](float x, float y0, float y1) {
    const float dir = y1 > y0 ? 0.5f : -0.5f;
    for (float y = y0; dir > 0 ? y <= y1 : y >= y1; y += dir) {
      rig.car.Position = P(x, y);
      rig.car.Speed = 12.0f;
      CheckLayoutGates(rig.car);
    }
  };
  drive(7.0f, 40.0f, 60.0f);  // beside the gate
  EXPECT_EQ(rig.car.TimingState, 2);
  drive(0.0f, 60.0f, 40.0f);  // backwards through it
  EXPECT_EQ(rig.car.TimingState, 2);
  drive(0.0f, 40.0f, 60.0f);
  EXPECT_EQ(rig.car.TimingState, 3) << "checkpoint 1 passed";
  EXPECT_EQ(rig.car.GateSpeed, 12.0f);
  // A lesson's own finish: the finish gate is never tested.
  LayoutRoute.LessonFinish = 1;
  drive(0.0f, -10.0f, 10.0f);
  EXPECT_EQ(rig.car.TimingState, 3);
  EXPECT_EQ(rig.car.LapsDone, 0);
  rig.car.LessonFinished = 1;
  CheckLayoutGates(rig.car);
  EXPECT_EQ(rig.car.LapsDone, 1) << "the lesson's finish is the line";
}

// A stop test: after the last checkpoint the car's standing still is its
// finish, timed from the start; standing before the checkpoint is not.
TEST(LayoutChecks, AStopTestEndsWhereTheCarStandsAfterTheLastCheckpoint) {
  LayoutRig rig;
  rig.world.CheckpointCount = 2;
  LayoutRoute.PointCount = 2;
  LayoutRoute.LessonFinish = 1;
  for (int g = 0; g < 2; ++g) {
    RoutePoint& p = LayoutRoute.Points[g];
    p.X = 0, p.Y = FloatToFixed(50.0f * (float)g);
    p.ForwardX = 0, p.ForwardY = 65536;
    p.LateralX = 65536, p.LateralY = 0;
    p.HalfWidth = 5 << 16;
  }
  rig.car.StartRaceTiming();
  rig.car.Speed = 0.0f;
  rig.car.Position = P(0.0f, 20.0f);
  CheckLayoutGates(rig.car);
  EXPECT_EQ(rig.car.LessonFinished, 0) << "standing before the checkpoint";
  for (float y = 40.0f; y <= 60.0f; y += 0.5f) {
    rig.car.Position = P(0.0f, y);
    rig.car.Speed = 15.0f;
    CheckLayoutGates(rig.car);
  }
  ASSERT_EQ(rig.car.TimingState, 3);
  EXPECT_EQ(rig.car.GateSpeed, 15.0f) << "the speed at the checkpoint, kept";
  struct Case {
    float speed;
    int finished;
  } cases[] = {{1.0f, 0}, {0.1f, 0}, {0.09f, 1}};
  rig.car.StepCount = rig.car.RaceStartStep + 1234;
  for (const Case& c : cases) {
    rig.car.Speed = c.speed;
    CheckLayoutGates(rig.car);
    EXPECT_EQ(rig.car.LessonFinished, c.finished) << c.speed;
  }
  EXPECT_EQ(rig.car.LessonStopTime, 1234);
  EXPECT_EQ(rig.car.LapsDone, 1);
}

}  // namespace
