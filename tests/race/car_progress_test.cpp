#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/car_progress.h"
#include "race/game_session.h"
#include "race/race.h"
#include "test_support/car_drive.h"
#include "world/world.h"

namespace {

FixedVec P(float x, float y) { return FixedVec{FloatToFixed(x), FloatToFixed(y), 0}; }

// A closed loop of nodes 10 m apart around a 100 m by 40 m rectangle, driven
// anticlockwise: up x = 0, along y = 100 to x = -40, down, back along y = 0.
// The road runs 4 m to the left and 6 m to the right of the nodes.
struct LoopPath {
  PathNode nodes[28];
  TrackPath path;
  LoopPath() {
    int count = 0;
    const float corner[5][2] = {{0, 0}, {0, 100}, {-40, 100}, {-40, 0}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
      const float dx = corner[side + 1][0] - corner[side][0], dy = corner[side + 1][1] - corner[side][1];
      const float length = std::sqrt(dx * dx + dy * dy);
      for (float s = 0.0f; s < length; s += 10.0f) {
        PathNode& n = nodes[count++];
        n.Position = P(corner[side][0] + dx / length * s, corner[side][1] + dy / length * s);
        n.Direction = Vec3{dx / length, dy / length, 0.0f};
        n.LeftLimit = -4.0f;
        n.RightLimit = 6.0f;
      }
    }
    path.Nodes = nodes;
    path.NodeCount = count;
    path.Flags = TrackPath::Closed;
    path.NodeSpacing = 10.0f;
  }
  // The point s metres round the loop's centre line.
  FixedVec At(float s) const {
    const float lap = 10.0f * (float)path.NodeCount;
    s = std::fmod(s, lap);
    const int i = (int)(s / 10.0f);
    const PathNode& n = nodes[i];
    const float along = s - 10.0f * (float)i;
    return FixedVec{n.Position.x + FloatToFixed(n.Direction.x * along), n.Position.y + FloatToFixed(n.Direction.y * along),
                    0};
  }
};

struct ProgressRig {
  LoopPath loop;
  World world;
  Race race;
  Car car;
  World* savedWorld = CurrentWorld;
  Race* savedRace = CurrentRace;
  ProgressRig() {
    world.Path = &loop.path;
    CurrentWorld = &world;
    CurrentRace = &race;
  }
  ~ProgressRig() {
    CurrentWorld = savedWorld;
    CurrentRace = savedRace;
  }
  void At(float x, float y, Vec3 velocity = {}) {
    car.Position = P(x, y);
    car.Velocity = velocity;
    UpdateCarProgress(car, 0.01f);
  }
};

// Drives the car round the loop at 25 m/s along the path, one step each
// 0.25 m; the follower moves as the cross planes pass.
TEST(CarProgress, FollowsTheNodesRoundTheLoopAndWraps) {
  ProgressRig rig;
  ASSERT_EQ(rig.loop.path.NodeCount, 28);
  std::vector<int> seen;
  for (float s = 0.3f; s < 2.0f * 280.0f; s += 0.25f) {
    const int node = (int)(s / 10.0f) % 28;
    rig.car.Position = rig.loop.At(s);
    rig.car.Velocity = rig.loop.nodes[node].Direction * 25.0f;
    UpdateCarProgress(rig.car, 0.01f);
    ASSERT_EQ(rig.car.Follower->Node, node) << "at " << s << " m";
    if (seen.empty() || seen.back() != node) seen.push_back(node);
  }
  ASSERT_EQ(seen.size(), 56u);
  EXPECT_EQ(rig.car.Follower->Lost, 0);
  EXPECT_EQ(rig.car.RoadLane, 3);  // on the node line: 4 m of 10 from the left
  // Backwards all the way round: the follower steps back, 0 to 27.
  for (float s = 2.0f * 280.0f - 0.5f; s > 0.25f; s -= 0.25f) {
    const int node = (int)(s / 10.0f) % 28;
    // A metre to the right (outside): at a square corner the centre line of
    // one side lies in the next node's cross plane.
    const Vec3& d = rig.loop.nodes[node].Direction;
    rig.car.Position = rig.loop.At(s);
    rig.car.Position.x += FloatToFixed(d.y);
    rig.car.Position.y -= FloatToFixed(d.x);
    // Round a corner the car moves against both nodes' directions.
    rig.car.Velocity = (rig.loop.nodes[node].Direction + rig.loop.nodes[(node + 1) % 28].Direction) * -12.5f;
    UpdateCarProgress(rig.car, 0.01f);
    ASSERT_EQ(rig.car.Follower->Node, node) << "at " << s << " m";
  }
}

// Standing still, the follower never moves; a new path starts it afresh.
TEST(CarProgress, AStillCarKeepsItsNodeAndANewPathFindsItAgain) {
  ProgressRig rig;
  rig.At(1.0f, 55.0f);
  EXPECT_EQ(rig.car.Follower->Node, 5);
  rig.At(1.0f, 75.0f);
  EXPECT_EQ(rig.car.Follower->Node, 5);
  rig.car.Follower->Node = 99;  // beyond the path: found again
  rig.At(1.0f, 12.0f);
  EXPECT_EQ(rig.car.Follower->Node, 1);
  rig.At(300.0f, 300.0f);  // off its segment: the track position stays
  EXPECT_EQ(rig.car.Follower->Node, 1);
  rig.world.Path = nullptr;
  rig.At(1.0f, 12.0f);
  EXPECT_EQ(rig.car.Follower->Path, nullptr);
  EXPECT_EQ(rig.car.Follower->Node, -1);
}

TEST(CarProgress, LaneAndSideOffsetFromTheTrackPosition) {
  ProgressRig rig;
  // On the first straight the road runs from x = -4 to x = 6.
  const struct {
    float x;
    int lane;
  } cases[] = {{-9.0f, 0}, {-4.0f, 0}, {-2.8f, 0}, {-2.7f, 1}, {0.9f, 3}, {1.1f, 4}, {4.8f, 7}, {6.0f, 7}, {11.0f, 7}};
  for (const auto& c : cases) {
    rig.At(1.0f, 45.0f);
    rig.At(c.x, 45.0f);
    EXPECT_EQ(rig.car.RoadLane, c.lane) << "x = " << c.x;
    EXPECT_NEAR(rig.car.PathLateral, c.x, 1e-4f) << "x = " << c.x;
  }
  rig.car.Follower->Reset();
  rig.At(-20.0f, 102.0f);  // on the top side the left edge is at y = 96
  EXPECT_EQ(rig.car.RoadLane, 4);
  EXPECT_EQ(rig.car.Follower->Node, 12);
  // Equal edges: lane 0 rather than a division by zero.
  for (PathNode& n : rig.loop.nodes) n.LeftLimit = n.RightLimit = 0.0f;
  rig.At(-20.0f, 102.0f);
  EXPECT_EQ(rig.car.RoadLane, 0);
}

// A car rolling back past a node while facing forward moves its follower
// back and, in hot-lap mode, counts: the fifth such step spoils the lap.
TEST(CarProgress, RollingBackCountsTowardTheHotLapsWrongWaySteps) {
  ProgressRig rig;
  rig.race.HotLapMode = 1;
  rig.At(1.0f, 95.0f);
  ASSERT_EQ(rig.car.Follower->Node, 9);
  const Vec3 back{0.0f, -3.0f, 0.0f};
  for (int n = 9; n >= 5; --n) {
    EXPECT_EQ(rig.race.CurrentLapValid, 1) << n;
    rig.At(1.0f, 10.0f * (float)n - 0.5f, back);
    EXPECT_EQ(rig.car.Follower->Node, n - 1);
    EXPECT_EQ(rig.car.WrongWayCount, 10 - n);
  }
  EXPECT_EQ(rig.race.CurrentLapValid, 2);
  EXPECT_EQ(rig.race.NextLapValid, 1);
  // Driving forward past a node takes one off the count.
  rig.At(1.0f, 50.5f, Vec3{0.0f, 3.0f, 0.0f});
  EXPECT_EQ(rig.car.Follower->Node, 5);
  EXPECT_EQ(rig.car.WrongWayCount, 4);
  // Outside the race and hot laps nothing is counted.
  rig.race.HotLapMode = 0;
  rig.race.CurrentLapValid = 1;
  rig.At(1.0f, 49.5f, back);
  EXPECT_EQ(rig.car.WrongWayCount, 4);
  EXPECT_EQ(rig.race.CurrentLapValid, 1);
}

TEST(CarProgress, HeadTurnsToTheLookDirectionIn015Seconds) {
  const float targets[8] = {0, 0, 0, 0, Pi * 0.25f, Pi * 0.5f, -Pi * 0.25f, -Pi * 0.5f};
  for (int look = 0; look < 8; ++look) {
    Car car;  // no world: the head still turns
    car.Inputs.Values[CarInputs::Look] = (uint16_t)look;
    UpdateCarProgress(car, 0.01f);
    for (int step = 1; step < 7; ++step) UpdateCarProgress(car, 0.01f);
    if (targets[look] != 0.0f) {
      // On its way after 0.07 s: past the start, short of the end.
      EXPECT_GT(car.HeadAngle.Value / targets[look], 0.05f) << look;
      EXPECT_LT(car.HeadAngle.Value / targets[look], 0.95f) << look;
    }
    for (int step = 7; step < 15; ++step) UpdateCarProgress(car, 0.01f);
    EXPECT_NEAR(car.HeadAngle.Value, targets[look], 1e-4f) << look;
    EXPECT_EQ(car.LookAngle, car.HeadAngle.Value);
    // Looking ahead again brings the head back.
    car.Inputs.Values[CarInputs::Look] = 0;
    for (int step = 0; step < 16; ++step) UpdateCarProgress(car, 0.01f);
    EXPECT_NEAR(car.HeadAngle.Value, 0.0f, 1e-4f) << look;
  }
}

// The delayed view values (x, y and the centre height) follow the car over
// the camera delay, halved in view mode 0: a jump is smoothed, a steady
// speed is kept up with.
TEST(CarProgress, TheViewValuesFollowTheCarOverTheCameraDelay) {
  const float saved = Config::CameraDelay;
  const int savedMode = ViewMode;
  const struct {
    float delay;
    int viewMode;
    int delaySteps;  // the delay in steps: halved in view mode 0
  } cases[] = {{1.0f, 2, 100}, {1.0f, 0, 50}, {2.0f, 3, 200}, {0.0f, 2, 0}};
  for (const auto& c : cases) {
    Config::CameraDelay = c.delay;
    ViewMode = c.viewMode;
    Car car;
    car.CentreOfMass.z = 0.4f;
    car.Position = P(10.0f, 20.0f);
    car.PositionSmooth[0].Init(10.0f, 0.0f);
    car.PositionSmooth[1].Init(20.0f, 0.0f);
    car.PositionSmooth[2].Init(0.4f, 0.0f);
    car.Position.x += FloatToFixed(2.0f);  // a jump: a correction from a received state
    UpdateCarProgress(car, 0.01f);
    if (c.delaySteps) {
      for (int step = 1; step < c.delaySteps / 4; ++step) UpdateCarProgress(car, 0.01f);
      EXPECT_GT(car.PositionSmooth[0].Value, 10.05f) << c.delay << " " << c.viewMode;
      EXPECT_LT(car.PositionSmooth[0].Value, 11.95f) << c.delay << " " << c.viewMode;
      for (int step = 0; step < 4 * c.delaySteps; ++step) UpdateCarProgress(car, 0.01f);
    }
    EXPECT_NEAR(car.PositionSmooth[0].Value, 12.0f, 0.01f) << c.delay << " " << c.viewMode;
    // Driving on at 30 m/s: the values keep up, at most a step ahead.
    car.Velocity = Vec3{0.0f, 30.0f, 0.0f};
    for (int step = 0; step < 4 * c.delaySteps + 50; ++step) {
      car.Position.y += FloatToFixed(0.3f);
      UpdateCarProgress(car, 0.01f);
    }
    EXPECT_NEAR(car.PositionSmooth[1].Value, FixedToFloatValue(car.Position.y) + 0.15f, 0.2f) << c.delay;
    if (c.delaySteps) EXPECT_NEAR(car.PositionSmooth[1].Velocity, 30.0f, 0.5f);
    EXPECT_NEAR(car.PositionSmooth[2].Value, 0.4f, 1e-4f);
  }
  Config::CameraDelay = saved;
  ViewMode = savedMode;
}

TEST(SpeedoSpeed, FollowsTheGroundSpeedOfTheDrivenOrTheLastFrontWheel) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  const float r[2] = {car->Axles[0].Radius, car->Axles[1].Radius};
  // Wheel spins by axle: rear, front (m/s of ground speed = spin x radius).
  const struct {
    const char* what;
    uint32_t defFlags;
    int driven;  // 1 front, 2 rear, 3 all, 0 none
    float rearSpin, frontSpin;
    float ground;  // the speed the speedometer moves towards
  } cases[] = {
      {"front-driven", 0, 1, 3.0f, 20.0f, 20.0f * r[1]},
      {"all driven: the mean", 0, 3, 10.0f, 30.0f, 20.0f * (r[0] + r[1]) / 2.0f},
      {"reversing: its size", 0, 2, -15.0f, 0.0f, 15.0f * r[0]},
      {"no driven wheel", 0, 0, 10.0f, 10.0f, 0.0f},
      {"front wheel kept", 1u << 14, 2, 50.0f, 12.0f, 12.0f * r[1]},
      {"front wheel backwards", 1u << 14, 2, 50.0f, -12.0f, 0.0f},
  };
  for (const auto& c : cases) {
    car->DefFlags = c.defFlags;
    for (int i = 0; i < car->WheelCount; ++i) {
      Wheel& w = car->Wheels[i];
      const int front = w.AxleIndex != 0;
      w.Driven = (c.driven >> (front ? 0 : 1)) & 1;
      w.AngularVelocity = front ? c.frontSpin : c.rearSpin;
    }
    car->SpeedoSpeed = 4.0f;
    car->SmoothSpeedometer();
    EXPECT_NEAR(car->SpeedoSpeed, 4.0f * 0.95f + c.ground * 0.05f, 1e-4f) << c.what;
  }
}

}  // namespace
