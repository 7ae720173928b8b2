// A car on a generated venue: it settles on its grid slot and drives down
// the straight over the patches' seams without a jolt.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_tables.h"
#include "race/path_follower.h"
#include "test_support/car_drive.h"
#include "world/venue_fixture.h"

namespace {

bool WithSession() { return true; }

TEST(CarOnVenue, SettlesOnTheGridAndDrivesOverTheSeamsWithoutAJolt) {
  CarDrive drive;
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  CurrentWorld = world.get();
  world->InitWind(0, 0, 0, 0);  // practice: green at once, whatever race the fixture holds
  bool (*saved)() = HasGameSession;
  HasGameSession = WithSession;
  FixedVec slot;
  float heading;
  world->GetStartPosition(&slot, &heading, 0);
  Car* car = drive.AddCar(FindCarCode("KM7"), slot.x / 65536.0f, slot.y / 65536.0f);
  ASSERT_NE(car, nullptr);
  car->PlaceAt(heading, 0, 1);
  car->CarEngine.Start();
  car->Gear = car->TargetGear = 2;  // first, as the harness leaves a new car
  const int32_t ground = GetGroundBelow(slot.x, slot.y, 0, 1);
  // Settling: a few seconds without inputs.
  drive.Step(300);
  EXPECT_LT(std::fabs(car->Velocity.z), 0.05f);
  EXPECT_LT(std::hypot(car->Velocity.x, car->Velocity.y), 0.2f);
  EXPECT_NEAR((car->Position.z - ground) / 65536.0, 0.0, 0.5);
  // Full throttle down the straight: the vertical acceleration stays small
  // from patch to patch.
  float worst = 0.0f, previous = car->Velocity.z;
  // 2.5 s: the grid's front row has 42 m of straight before the first bend.
  for (int step = 0; step < 250; ++step) {
    CarDrive::SetInputs(*car, 1.0f, 0.0f, 0.0f);
    drive.Step();
    ASSERT_FALSE(CarDrive::HasNaN(*car));
    worst = std::fmax(worst, std::fabs(car->Velocity.z - previous) / 0.01f);
    previous = car->Velocity.z;
  }
  const float travelled = std::hypot((car->Position.x - (float)slot.x) / 65536.0f, (car->Position.y - (float)slot.y) / 65536.0f);
  EXPECT_GT(travelled, 12.0f);  // over three seams at least
  EXPECT_LT(worst, 3.0f);
  RecordProperty("worst_vertical_acceleration", std::to_string(worst));
  // Still on the road, on the path.
  PathFollower follower;
  follower.Path = world->DrivingPath;
  follower.FindPosition(car->Position, 1);
  ASSERT_GE(follower.Node, 0);
  float fraction, lateral;
  world->DrivingPath->Locate(follower.Node, car->Position, &fraction, &lateral);
  EXPECT_LT(std::fabs(lateral), 6.0f);
  HasGameSession = saved;
  for (auto& c : drive.Cars) drive.Scene.List.Remove(c.get());
  drive.Cars.clear();
  CurrentWorld = &drive.Scene.Flat->Track;
}

}  // namespace
