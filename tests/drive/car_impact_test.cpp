// Impacts of the body points in the car step: the dents they leave.
#include <gtest/gtest.h>

#include "physics/vec3_ops.h"
#include "test_support/car_drive.h"

namespace {

// A car with one body point on its roof dropped upside down onto the road
// again and again: each landing dents the point inwards, never by more than
// 0.12 of its undamaged distance from the centre of mass in all.
TEST(CarImpacts, RepeatedImpactsAtOnePointStayBounded) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  ASSERT_NE(car, nullptr);
  car->AllocateContacts(1, 0);
  car->Points[0].Local = Vec3{0.0f, 0.5f, 1.3f};
  car->SaveRestContacts();
  const Vec3 rest = car->Points[0].Local;
  const float limit = 0.12f * Length(rest - car->CentreOfMass);
  // Strengths are whole 255ths of half the wheelbase; the packed direction is
  // not quite of unit length.
  const float slack = 2.0f * car->Wheelbase * 0.5f / 255.0f + 0.01f * limit;
  float moved = 0.0f;
  for (int drop = 0; drop < 12; ++drop) {
    car->Position = FixedVec{0, 0, FloatToFixed(1.36f)};
    car->NextPosition = car->Position;
    car->Orientation = Matrix3{{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f}};
    car->NextOrientation = car->Orientation;
    car->Velocity = Vec3{0.0f, 0.0f, -1.0f};
    car->AngularMomentum = Vec3{};
    car->Wake = 1;
    drive.Step(40);
    ASSERT_FALSE(CarDrive::HasNaN(*car));
    moved = Length(car->Points[0].Local - rest);
    EXPECT_LE(moved, limit + slack) << drop;
  }
  EXPECT_GE(car->ImpactCount, 1);
  EXPECT_GT(moved, 0.5f * limit);
}

}  // namespace
