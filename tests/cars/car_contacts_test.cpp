// The car's touched objects, the words a world object writes through a
// wheel, the lap distance and the odometer reports of the motion.
#include <gtest/gtest.h>

#include <vector>

#include "car_fixture.h"
#include "net/online_session.h"
#include "physics/rigid_body.h"
#include "race/race.h"
#include "world/world_object.h"

namespace {

TEST(CarTouchedObjects, OnlyLowEnoughObjectsWithoutTheExclusionByteAreListed) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  car->NextPosition.z = 0x30000;
  const int32_t top = 0x30000 + (int32_t)std::lround(car->Radius * 65536.0f);
  const struct {
    int32_t LowestZ;
    uint8_t Exclusion;
    int Listed;
  } cases[] = {{top - 1, 0, 1}, {top, 0, 0}, {-0x100000, 0, 1}, {0, 1, 0}, {top + 0x10000, 0, 0}};
  for (const auto& c : cases) {
    WorldObject object;
    object.LowestZ = c.LowestZ;
    object.Exclusion = c.Exclusion;
    car->ClearTouchedObjects();
    car->AddTouchedObject(&object);
    EXPECT_EQ(car->TouchedObjectCount, c.Listed) << c.LowestZ << " " << (int)c.Exclusion;
  }
  // A full list ignores further objects.
  WorldObject low;
  car->ClearTouchedObjects();
  for (int i = 0; i < Car::MaxTouchedObjects + 3; ++i) car->AddTouchedObject(&low);
  EXPECT_EQ(car->TouchedObjectCount, (int)Car::MaxTouchedObjects);
}

// An object that writes its three words into whatever the caller passes.
class WordsObject : public WorldObject {
 public:
  void Collide(const FixedVec&, const FixedVec&, HitBlock&, HitBlock*, int32_t* id, int32_t* timer,
               int32_t* value) override {
    ++Calls;
    if (id) *id = 11;
    if (timer) *timer = 22;
    if (value) *value = 33, ++ValueCalls;
  }
  int Calls{}, ValueCalls{};
};

TEST(CarTouchedObjects, AWheelsTreadReceivesAllThreeWords) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  WordsObject object;
  car->CollideWithObject(&object, 1, 1, 1);
  EXPECT_EQ(object.ValueCalls, car->WheelCount);  // the edges and the body pass none
  for (int i = 0; i < car->WheelCount; ++i) {
    EXPECT_EQ(car->Wheels[i].TouchedObject, 11) << i;
    EXPECT_EQ(car->Wheels[i].ObjectTimer, 22) << i;
    EXPECT_EQ(car->Wheels[i].ObjectValue, 33) << i;
  }
}

TEST(CarMotion, LapDistanceCountsOnlyAfterTheRaceStart) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  car->LapDistance = 0.0;
  car->RaceStartFlag = 1;
  car->StepOffset = Vec3{3.0f, 4.0f, 0.0f};
  car->ApplyMotion();
  EXPECT_EQ(car->LapDistance, 0.0);
  EXPECT_EQ(car->StepDistance, 5 * 65536);
  car->RaceStartFlag = 0;
  car->StepOffset = Vec3{3.0f, 4.0f, 0.0f};
  car->ApplyMotion();
  EXPECT_NEAR(car->LapDistance, 5.0, 1e-6);
}

std::vector<std::vector<uint8_t>> ToHost;
void Watch(int index, const void* data, int length) {
  if (index == -3) ToHost.emplace_back((const uint8_t*)data, (const uint8_t*)data + length);
}

// Reports carry at most 2048 m and 192 fuel units and keep the rest; counts
// beyond their limits are dropped.
TEST(CarMotion, OdometerReportsKeepWhatWasNotSent) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  Race race;
  race.SlotCount = 1;
  race.Slots[0].Car = car.get();
  Race* const oldRace = CurrentRace;
  CurrentRace = &race;
  OnlineMode = ONLINE_GUEST;
  OdometerReports = 1;
  OnlinePacketHook = Watch;
  const struct {
    int32_t Distance, Fuel;
    int32_t DistanceLeft, FuelLeft;
    uint8_t FuelSent;
    uint16_t MetresSent;
  } cases[] = {
      {0x7FFFFFF, 0, 0x7FFFFFF, 0, 0, 0},  // at the limits nothing is reported
      {0x8010000 + 5, 3 << 16, 0x10005, 0, 3, 2048},
      {0x100, 200 << 16, 0x100, 8 << 16, 192, 0},
      {0x10000000, 0x1800000, 0, 0, 0, 0},  // both beyond their ranges: dropped
      {0xFFFFFFF, 0x17FFFFF, 0xFFFFFFF - (2048 << 16), 0x17FFFFF - (192 << 16), 192, 2048},
  };
  for (const auto& c : cases) {
    ToHost.clear();
    car->OdometerDistance = c.Distance;
    car->OdometerFuel = c.Fuel;
    car->StepFuel = 0.0f;
    car->StepOffset = Vec3{};
    car->ApplyMotion();
    EXPECT_EQ(car->OdometerDistance, c.DistanceLeft) << c.Distance;
    EXPECT_EQ(car->OdometerFuel, c.FuelLeft) << c.Distance;
    const int reported = c.Distance > 0x7FFFFFF || c.Fuel > 0xBFFFFF;
    ASSERT_EQ((int)ToHost.size(), reported) << c.Distance;
    if (reported) {
      const std::vector<uint8_t> expected = {48, c.FuelSent, (uint8_t)c.MetresSent, (uint8_t)(c.MetresSent >> 8)};
      EXPECT_EQ(ToHost[0], expected) << c.Distance;
    }
  }
  // A computer driver's car and the host send nothing.
  int driver = 0;
  race.Slots[0].Driver = reinterpret_cast<AIDriver*>(&driver);
  ToHost.clear();
  car->OdometerDistance = 0x8000000;
  car->ApplyMotion();
  EXPECT_TRUE(ToHost.empty());
  race.Slots[0].Driver = nullptr;
  OnlineMode = ONLINE_HOST;
  car->OdometerDistance = 0x8000000;
  car->ApplyMotion();
  EXPECT_TRUE(ToHost.empty());
  EXPECT_EQ(car->OdometerDistance, 0);
  OnlinePacketHook = nullptr;
  OdometerReports = 0;
  OnlineMode = ONLINE_NONE;
  CurrentRace = oldRace;
  race.Slots[0].Car = nullptr;  // the test owns the car
}

}  // namespace
