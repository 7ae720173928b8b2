#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/constants.h"
#include "physics/car.h"
#include "race/car_progress.h"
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

TEST(CarProgress, FollowsTheNodesRoundTheLoopAndWraps) {
  ProgressRig rig;
  ASSERT_EQ(rig.loop.path.NodeCount, 28);
  std::vector<int> seen;
  for (float s = 1.0f; s < 2.0f * 280.0f; s += 2.5f) {
    rig.car.Position = rig.loop.At(s);
    UpdateCarProgress(rig.car, 0.01f);
    ASSERT_EQ(rig.car.Follower->Node, (int)(s / 10.0f) % 28) << "at " << s << " m";
    if (seen.empty() || seen.back() != rig.car.Follower->Node) seen.push_back(rig.car.Follower->Node);
  }
  // Every node in turn, twice round: 27 is followed by 0.
  ASSERT_EQ(seen.size(), 56u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], (int)(i % 28));
  EXPECT_EQ(rig.car.Follower->Path, &rig.loop.path);
  EXPECT_EQ(rig.car.Follower->Lost, 0);
}

TEST(CarProgress, BackwardsJumpsAndLeavingThePath) {
  ProgressRig rig;
  rig.At(1.0f, 55.0f);
  EXPECT_EQ(rig.car.Follower->Node, 5);
  rig.At(1.0f, 33.0f);  // reversing down the straight
  EXPECT_EQ(rig.car.Follower->Node, 3);
  rig.At(-38.0f, 60.0f);  // dropped on the far side: found by a search
  EXPECT_EQ(rig.car.Follower->Node, 18);
  rig.At(1.0f, 95.0f);
  EXPECT_EQ(rig.car.Follower->Node, 9);
  // Outside the corner: past the end of node 9's segment and before the
  // start of node 10's. The follower keeps the node it came with.
  for (int step = 0; step < 3; ++step) {
    rig.At(3.0f, 103.0f);
    EXPECT_EQ(rig.car.Follower->Node, 9);
  }
  rig.At(-2.0f, 101.0f);
  EXPECT_EQ(rig.car.Follower->Node, 10);
  for (int step = 0; step < 3; ++step) {
    rig.At(3.0f, 103.0f);
    EXPECT_EQ(rig.car.Follower->Node, 10);
  }
  rig.At(300.0f, 300.0f);  // nowhere near the road
  EXPECT_EQ(rig.car.Follower->Node, -1);
  EXPECT_EQ(rig.car.Follower->Lost, 1);
  rig.At(1.0f, 12.0f);  // back on it
  EXPECT_EQ(rig.car.Follower->Node, 1);
  EXPECT_EQ(rig.car.Follower->Lost, 0);
  rig.car.Follower->Node = 99;  // beyond the path: found again
  rig.At(1.0f, 12.0f);
  EXPECT_EQ(rig.car.Follower->Node, 1);
  // A world without a path leaves the follower without one.
  rig.world.Path = nullptr;
  rig.At(1.0f, 12.0f);
  EXPECT_EQ(rig.car.Follower->Path, nullptr);
  EXPECT_EQ(rig.car.Follower->Node, -1);
}

TEST(CarProgress, RoadLaneCountsEighthsFromTheLeftEdge) {
  ProgressRig rig;
  // On the first straight the road runs from x = -4 to x = 6.
  const struct {
    float x;
    int lane;
  } cases[] = {{-9.0f, 0}, {-4.0f, 0}, {-2.8f, 0}, {-2.7f, 1}, {0.9f, 3}, {1.1f, 4}, {4.8f, 7}, {6.0f, 7}, {11.0f, 7}};
  for (const auto& c : cases) {
    rig.At(c.x, 45.0f);
    EXPECT_EQ(rig.car.RoadLane, c.lane) << "x = " << c.x;
  }
  rig.At(-20.0f, 102.0f);  // on the top side the left edge is at y = 96
  EXPECT_EQ(rig.car.RoadLane, 4);
}

TEST(CarProgress, WrongWayIsMovingAgainstThePath) {
  ProgressRig rig;
  const struct {
    Vec3 velocity;
    int wrong;
  } cases[] = {
      {{0, 20, 0}, 0},     {{0, -20, 0}, 1},   {{-14, -14, 0}, 1},  // 45 degrees off the reverse
      {{20, -1, 0}, 0},    {{0, -0.9f, 0}, 0},  // sideways; too slow to count
      {{12, -10, 0}, 1},  {{14, -7, 0}, 0},   // 50 and 63 degrees off the reverse
  };
  for (const auto& c : cases) {
    rig.At(1.0f, 45.0f, c.velocity);
    EXPECT_EQ(rig.car.WrongWay, c.wrong) << c.velocity.x << ", " << c.velocity.y;
  }
  rig.At(-20.0f, 100.0f, Vec3{20, 0, 0});  // the top side runs towards -x
  EXPECT_EQ(rig.car.WrongWay, 1);
}

TEST(CarProgress, WrongWaySpoilsTheCurrentHotLapOnly) {
  ProgressRig rig;
  rig.race.HotLapMode = 1;
  rig.At(1.0f, 45.0f, Vec3{0, 20, 0});
  EXPECT_EQ(rig.race.CurrentLapValid, 1);
  rig.At(1.0f, 45.0f, Vec3{0, -20, 0});
  EXPECT_EQ(rig.race.CurrentLapValid, 2);
  EXPECT_EQ(rig.race.NextLapValid, 1);
  rig.race.CurrentLapValid = 1;
  rig.race.HotLapMode = 0;
  rig.At(1.0f, 45.0f, Vec3{0, -20, 0});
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

// A remote car's drawn position (x, y and z at the centre height) follows its
// simulated one without jumping, once the first state has started it.
TEST(CarProgress, TheDrawnPositionGlidesOntoTheCar) {
  Car car;
  car.CentreOfMass.z = 0.4f;
  car.Position = P(10.0f, 20.0f);
  UpdateCarProgress(car, 0.01f);
  EXPECT_EQ(car.PositionSmooth[0].Value, 0.0f) << "not started";
  car.SmoothStarted = 1;
  car.PositionSmooth[0].Init(10.0f, 0.0f);
  car.PositionSmooth[1].Init(20.0f, 0.0f);
  car.PositionSmooth[2].Init(0.4f, 0.0f);
  car.Position.x += FloatToFixed(2.0f);  // a correction from a received state
  UpdateCarProgress(car, 0.01f);
  EXPECT_GT(car.PositionSmooth[0].Value, 10.0f);
  EXPECT_LT(car.PositionSmooth[0].Value, 11.0f);
  for (int step = 0; step < 50; ++step) UpdateCarProgress(car, 0.01f);
  EXPECT_NEAR(car.PositionSmooth[0].Value, 12.0f, 0.01f);
  // Driving on at 30 m/s: the drawn position keeps up, with the speed.
  car.Velocity = Vec3{0.0f, 30.0f, 0.0f};
  for (int step = 0; step < 50; ++step) {
    car.Position.y += FloatToFixed(0.3f);
    UpdateCarProgress(car, 0.01f);
  }
  EXPECT_NEAR(car.PositionSmooth[1].Value, FixedToFloatValue(car.Position.y), 0.05f);
  EXPECT_NEAR(car.PositionSmooth[1].Velocity, 30.0f, 0.5f);
  EXPECT_NEAR(car.PositionSmooth[2].Value, 0.4f, 1e-4f);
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
    SmoothWheelLoad(*car);
    EXPECT_NEAR(car->SpeedoSpeed, 4.0f * 0.95f + c.ground * 0.05f, 1e-4f) << c.what;
  }
}

}  // namespace
