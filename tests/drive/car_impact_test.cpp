// Impacts of the body points in the car step: the dents they leave.
#include <gtest/gtest.h>

#include <vector>

#include "net/online_session.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "test_support/car_drive.h"

namespace {

// A car with one body point on its roof, upside down just above the road.
Car* RoofCar(CarDrive& drive) {
  Car* car = drive.AddCar(2);
  if (!car) return nullptr;
  car->AllocateContacts(1, 0);
  car->Points[0].Local = Vec3{0.0f, 0.5f, 1.3f};
  car->SaveRestContacts();
  return car;
}

void Drop(CarDrive& drive, Car& car) {
  car.Position = FixedVec{0, 0, FloatToFixed(1.36f)};
  car.NextPosition = car.Position;
  car.Orientation = Matrix3{{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f}};
  car.NextOrientation = car.Orientation;
  car.Velocity = Vec3{0.0f, 0.0f, -1.0f};
  car.AngularMomentum = Vec3{};
  car.Wake = 1;
  drive.Step(40);
}

// A car with one body point on its roof dropped upside down onto the road
// again and again: each landing dents the point inwards, never by more than
// 0.12 of its undamaged distance from the centre of mass in all.
TEST(CarImpacts, RepeatedImpactsAtOnePointStayBounded) {
  CarDrive drive;
  Car* car = RoofCar(drive);
  ASSERT_NE(car, nullptr);
  const Vec3 rest = car->Points[0].Local;
  const float limit = 0.12f * Length(rest - car->CentreOfMass);
  // Strengths are whole 255ths of half the wheelbase; the packed direction is
  // not quite of unit length.
  const float slack = 2.0f * car->Wheelbase * 0.5f / 255.0f + 0.01f * limit;
  float moved = 0.0f;
  for (int drop = 0; drop < 12; ++drop) {
    Drop(drive, *car);
    ASSERT_FALSE(CarDrive::HasNaN(*car));
    moved = Length(car->Points[0].Local - rest);
    EXPECT_LE(moved, limit + slack) << drop;
  }
  EXPECT_GE(car->ImpactCount, 1);
  EXPECT_GT(moved, 0.5f * limit);
}

std::vector<std::vector<uint8_t>> Queued;
void Watch(int index, const void* data, int length) {
  if (index == -1) Queued.emplace_back((const uint8_t*)data, (const uint8_t*)data + length);
}

// Online, a stored impact goes out as packet 57 with its four bytes.
TEST(CarImpacts, AStoredImpactIsSentOnline) {
  CarDrive drive;
  Car* car = RoofCar(drive);
  ASSERT_NE(car, nullptr);
  Race* const oldRace = CurrentRace;
  Race race;
  race.SlotCount = 1;
  race.Slots[0].Car = car;
  race.Slots[0].Info.PlayerId = 9;
  CurrentRace = &race;
  OnlineMode = ONLINE_GUEST;
  OnlinePacketHook = Watch;
  Drop(drive, *car);
  OnlinePacketHook = nullptr;
  OnlineMode = ONLINE_NONE;
  CurrentRace = oldRace;
  race.Slots[0].Car = nullptr;  // the drive owns the car
  std::vector<std::vector<uint8_t>> impacts;
  for (const auto& p : Queued)
    if (p.size() == 8 && p[0] == 57) impacts.push_back(p);
  ASSERT_EQ((int)impacts.size(), car->ImpactCount);
  ASSERT_GE(car->ImpactCount, 1);
  const CarImpact& first = car->Impacts[0];
  const std::vector<uint8_t> expected = {57, 9, 0, 0, first.Point, first.Strength, (uint8_t)first.Direction,
                                         (uint8_t)(first.Direction >> 8)};
  EXPECT_EQ(impacts[0], expected);
}

}  // namespace
