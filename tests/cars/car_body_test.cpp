// The mass model, aerodynamic elements, dents and repair, the condition
// record and the engine record of the cars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_fixture.h"
#include "frame/binary_file.h"
#include "physics/vec3_ops.h"
#include "test_support/physics_scene.h"
#include "test_support/temp_folder.h"

namespace {

// Loads cars from the table, or builds a lone wing or engine, changes a few inputs and compares
// the results with figures worked out in the test. A fuel change is followed by
// ComputeMassProperties and an impact by ApplyDents before the effect is checked. Damage is
// measured against copies taken before the impact. Records and files are written, read back and
// compared with the state they came from.
TEST(CarMass, InverseInertiaInvertsTheInertiaAboutTheCentre) {
  for (int i : {0, 7, 18}) {
    auto car = LoadCar(i);
    ASSERT_NE(car, nullptr);
    Matrix3 product;
    car->InverseInertia.Multiply(car->BodyInertia, product);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(product.m[k], k % 4 == 0 ? 1.0f : 0.0f, 1e-4f) << i << " " << k;
    // The driver counts only with a driver figure.
    Car empty;
    ASSERT_TRUE(empty.LoadDefinition(CarTable[i].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 0, "", 0));
    EXPECT_NEAR(car->BodyMass - empty.BodyMass, 70.0f, 1e-2f);
    EXPECT_EQ(empty.PassengerMass, 0.0f);
  }
}

TEST(CarMass, FuelIsAddedAboutTheOrigin) {
  auto car = LoadCar(0);
  car->Fuel = 0.0f;
  car->ComputeMassProperties();
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(car->Inertia.m[k], car->BodyInertia.m[k], 1e-2f);
  car->SetFuelPercent(150);
  EXPECT_EQ(car->Fuel, car->FuelCapacity);
  car->ComputeMassProperties();
  const float mf = car->Fuel * 0.74f;
  EXPECT_NEAR(car->Mass, car->BodyMass + mf, 1e-3f);
  // The tank lies behind the centre of mass: the centre moves back and the
  // pitch inertia grows by at least the point mass about the new centre.
  EXPECT_LT(car->CentreOfMass.y, car->CarCentreOfMass.y);
  const float dy = car->TankPosition.y - car->CentreOfMass.y;
  // By the parallel axis rule a mass mf at distance dy adds mf x dy x dy; the 0.9 keeps this a
  // lower bound with some slack.
  EXPECT_GT(car->Inertia.m[0], car->BodyInertia.m[0] + mf * dy * dy * 0.9f);
}

TEST(CarAero, WingTermsFollowTheAngle) {
  AeroElement wing{};
  wing.LiftBase = -1.0f;
  wing.DragBase = 0.5f;
  wing.Reset();
  wing.SetWing(FixedVec{0, 65536, 65536}, 0.0f);
  EXPECT_EQ(wing.Flags & 1, 1u);
  // At angle 0 each term is a tenth of its base: -1.0 gives -0.1 and 0.5 gives 0.05.
  EXPECT_NEAR(wing.LiftTerm, -0.1f, 1e-6f);
  EXPECT_NEAR(wing.DragTerm, 0.05f, 1e-6f);
  wing.SetWing(FixedVec{}, 45.0f);
  EXPECT_NEAR(wing.LiftTerm, -1.13923f, 1e-5f);
  EXPECT_NEAR(wing.DragTerm, 0.95f, 1e-5f);
  AeroElement none{};
  none.DragBase = 1.0f;
  none.SetFixed(FixedVec{});
  EXPECT_EQ(none.Flags, 0u);
}

TEST(CarValues, LoadedWeightIsFiniteWithoutDrag) {
  auto car = LoadCar(0);
  const float weight = car->GetLoadedWeight();
  EXPECT_NEAR(weight, (car->KerbMass + 5 * 70.0f) * 9.81f - 200.0f, weight * 0.05f);
  for (float& a : car->AeroSum) a = 0.0f;
  EXPECT_TRUE(std::isfinite(car->GetLoadedWeight()));
  // An exact multiple still moves up a whole step, so 20000 becomes 30000.
  EXPECT_EQ(RoundUpTo(20000.0f, 10000.0f), 30000.0f);
  int lo, hi;
  car->GetTyrePressureRange(1, &lo, &hi);
  const int p = car->BuiltInSetups[0].Setup.Axles[1].PressureLeft;
  EXPECT_EQ(lo, (int)std::lround(0.5 * p));
  EXPECT_EQ(hi, (int)std::lround(1.5 * p));
  EXPECT_EQ(car->CanReset(), 1);
  car->Speed = 2.0f;
  EXPECT_EQ(car->CanReset(), 0);
}

TEST(CarValues, OwnSetupsAreKeptInsideTheCarsRanges) {
  auto probe = LoadCar(0);
  CarSetup wild = probe->BuiltInSetups[0].Setup;
  wild.Lock = 45;
  wild.Axles[0].RideHeight = 3.0f;
  wild.Axles[1].TyreType = 0;
  wild.Axles[1].PressureLeft = 900;
  wild.Axles[0].Stiffness = 1e9f;
  wild.MaxBrakeTorque = 1e7f;
  Car car;
  // The setup index -1 selects the setup passed by pointer. Too large a ride height, pressure,
  // stiffness or brake torque ends at the upper limit of its range, while a lock of 45 falls back
  // to the built-in one and tyre type 0 becomes 5.
  ASSERT_TRUE(car.LoadDefinition("PD GTI", 0, 0, -1, &wild, 0, nullptr, 0, "", 0, "", 0));
  float lo, hi;
  car.GetRideHeightRange(0, &lo, &hi);
  EXPECT_EQ(car.Setup->Axles[0].RideHeight, hi);
  EXPECT_EQ(car.Setup->Lock, probe->BuiltInSetups[0].Setup.Lock);
  EXPECT_EQ(car.Setup->Axles[1].TyreType, 5);
  EXPECT_EQ(car.Setup->Axles[1].PressureLeft, (int)std::lround(1.5 * probe->BuiltInSetups[0].Setup.Axles[1].PressureLeft));
  float kmin, kmax, dmin, dmax, rmax, bmin, bmax;
  car.GetSuspensionRanges(&kmin, &kmax, &dmin, &dmax, &rmax);
  car.GetBrakeTorqueRange(&bmin, &bmax);
  EXPECT_EQ(car.Setup->Axles[0].Stiffness, kmax);
  EXPECT_EQ(car.Setup->MaxBrakeTorque, bmax);
}

TEST(CarDents, AnImpactDentsAndARepairRestoresExactly) {
  auto car = LoadCar(0);
  BuildBoxHull(*car, 0.8f, 2.0f, 0.6f);
  car->SaveRestContacts();
  const int points = car->PointCount;
  ASSERT_GT(points, 0);
  std::vector<Vec3> rest;
  for (int i = 0; i < points; ++i) rest.push_back(car->Points[i].Local);
  std::vector<Vec3> wheels;
  for (int i = 0; i < car->WheelCount; ++i) wheels.push_back(car->Wheels[i].Position);
  // The front right corner, pushed inwards along -x at full strength.
  int hit = 0;
  for (int i = 0; i < points; ++i)
    if (rest[i].x > 0 && rest[i].y > 0 && rest[i].z < 0) hit = i;
  // Strength 255 moves the hit point by the whole radius of the region, half the wheelbase, once
  // ApplyDents has run.
  car->AddImpact(hit, 255, Vec3{-1.0f, 0.0f, 0.0f});
  car->ApplyDents();
  const float r = car->Wheelbase / 2.0f;
  EXPECT_NEAR(car->Points[hit].Local.x, rest[hit].x - r, 1e-5f);
  for (int i = 0; i < points; ++i) {
    if (i != hit) {
      EXPECT_EQ(car->Points[i].Local.x, rest[i].x);
    }
  }
  // The front right wheel lies within the region and is pushed in with the
  // falloff of its distance; the rear wheels are out of reach.
  int moved = 0;
  for (int i = 0; i < car->WheelCount; ++i) {
    const Vec3 u = wheels[i] - rest[hit];
    // Here a is how far the wheel lies from the hit point along the push, since the direction is
    // -x. Depth fades the shift to nothing at a third of r, and wheels behind the hit get the full
    // factor; the squared distance fades it again towards r. With r 1.2, a 0.2 and u2 0.36 the
    // wheel moves 0.75 x 0.4995 x 1.2, about 0.45.
    const float a = -u.x, u2 = Dot(u, u);
    if (a < r * 0.333f && u2 < r * r) {
      const float f = a >= 0 ? 1.0f - a / (r * 0.333f) : 1.0f;
      EXPECT_NEAR(car->Wheels[i].Position.x, wheels[i].x - (1.0f - u2 / (r * r)) * f * r, 1e-5f);
      ++moved;
    } else {
      EXPECT_EQ(car->Wheels[i].Position.x, wheels[i].x);
    }
  }
  // Without this the loop could pass with no wheel in reach, and the falloff would go untested.
  EXPECT_GE(moved, 1);
  // Placing keeps the dents; a repair takes them away exactly.
  car->PlaceAt(0.0f, 1, 1);
  EXPECT_NE(car->Points[hit].Local.x, rest[hit].x);
  car->Repair(100);
  // memcmp asks for the same bits: taking the dent off again in floating point could leave a
  // rounding error, restoring a saved copy does not.
  for (int i = 0; i < points; ++i) EXPECT_EQ(memcmp(&car->Points[i].Local, &rest[i], sizeof(Vec3)), 0);
  for (int i = 0; i < car->WheelCount; ++i) EXPECT_EQ(memcmp(&car->Wheels[i].Position, &wheels[i], sizeof(Vec3)), 0);
  // A zero-strength impact moves nothing.
  car->AddImpact(hit, 0, Vec3{0.0f, 0.0f, 1.0f});
  car->ApplyDents();
  EXPECT_EQ(car->Points[hit].Local.z, rest[hit].z);
}

// Each component keeps the top five bits of round(v x 30720): truncation,
// so 0.5 gives 7 and -0.5 gives -8.
TEST(CarImpacts, DirectionPackingKeepsTheTopFiveBits) {
  const struct {
    float V;
    int Bits;
  } cases[] = {{0.0f, 0}, {0.5f, 7}, {1.0f, 15}, {-0.5f, 24}, {-1.0f, 17}, {0.999f, 14}, {2.0f, 15}};
  for (const auto& c : cases) {
    // The components sit in bits 11 to 15, 6 to 10 and 1 to 5. A negative one is in two's
    // complement: -1.0 gives -30720, shifted down -15, which reads as 17 in five bits. 0.999 gives
    // 30689, just short of 15 x 2048, hence 14.
    const uint16_t d = CarImpact::PackDirection(Vec3{c.V, c.V, c.V});
    EXPECT_EQ(d >> 11, c.Bits) << c.V;
    EXPECT_EQ((d >> 6) & 31, c.Bits) << c.V;
    EXPECT_EQ((d >> 1) & 31, c.Bits) << c.V;
    EXPECT_EQ(d & 1, 0);
  }
  const CarImpact i{0, 1, CarImpact::PackDirection(Vec3{-1.0f, 0.5f, 0.0f})};
  // Unpacking divides the signed five bits by 15 and does not normalise: -15 gives -1 exactly,
  // while 0.5 comes back as 7/15.
  EXPECT_FLOAT_EQ(i.UnitDirection().x, -1.0f);
  EXPECT_FLOAT_EQ(i.UnitDirection().y, 7.0f / 15.0f);
  EXPECT_EQ(i.UnitDirection().z, 0.0f);
}

// A full list takes an impact only in place of a weaker one: the first of
// the weakest leaves, the later ones move down and the new one comes last.
TEST(CarImpacts, AFullListReplacesTheFirstWeakest) {
  auto car = LoadCar(0);
  ASSERT_NE(car, nullptr);
  auto impact = [](int point, int strength) { return CarImpact{(uint8_t)point, (uint8_t)strength, 0}; };
  for (int i = 0; i < Car::MaxImpacts; ++i) EXPECT_EQ(car->AddImpact(impact(i, 100)), 1);
  // A tie is not enough; the newcomer has to be strictly stronger than the weakest.
  EXPECT_EQ(car->AddImpact(impact(20, 100)), 0);
  EXPECT_EQ(car->AddImpact(impact(21, 99)), 0);
  EXPECT_EQ(car->AddImpact(impact(22, 101)), 1);
  ASSERT_EQ(car->ImpactCount, Car::MaxImpacts);
  for (int i = 0; i < Car::MaxImpacts - 1; ++i) EXPECT_EQ(car->Impacts[i].Point, i + 1);
  EXPECT_EQ(car->Impacts[Car::MaxImpacts - 1].Point, 22);
  // The weakest is now the first of the fifteen of 100, wherever it lies.
  car->Impacts[5].Strength = 50;
  EXPECT_EQ(car->AddImpact(impact(23, 60)), 1);
  // Index 5 held point 6; with it gone, point 7 moves down into its place and 22 becomes the last
  // but one.
  EXPECT_EQ(car->Impacts[5].Point, 7);
  EXPECT_EQ(car->Impacts[Car::MaxImpacts - 1].Point, 23);
  EXPECT_EQ(car->Impacts[Car::MaxImpacts - 2].Point, 22);
}

TEST(CarCondition, RecordRoundTripChangesNoHeat) {
  auto car = LoadCar(2);
  car->SetFuelPercent(37);
  car->Wheels[1].Burst = 1;
  uint8_t record[52];
  car->BuildConditionRecord(record, 7);
  EXPECT_EQ(record[0], 2);
  EXPECT_EQ(record[1], 7);
  const float heat = car->Wheels[0].Segments[0].TreadHeat[1];
  // Cleared by hand so that a burst tyre afterwards can only come from the record.
  car->Wheels[1].Burst = 0;
  car->ApplyConditionRecord(record);
  EXPECT_EQ(car->Wheels[1].Burst, 1);
  EXPECT_EQ(car->Wheels[0].Segments[0].TreadHeat[1], heat);
  // Fuel travels as one byte of the full tank: 0.37 x 255 is 94.35, stored as 94, which comes back
  // as 0.3686 of the capacity.
  EXPECT_NEAR(car->Fuel, std::round(0.37f * 255.0f) / 255.0f * car->FuelCapacity, 1e-4f);
  // A car with two wheels leaves the last two wheel blocks zero.
  car->WheelCount = 2;
  car->BuildConditionRecord(record, 1);
  for (int i = 28; i < 52; ++i) EXPECT_EQ(record[i], 0) << i;
  car->WheelCount = 4;
}

TEST(CarEngine, ClampParamsAppliesTheTypeLimits) {
  Engine e;
  e.Init();
  e.Reset();
  e.Displacement = 5000.0f;
  e.Cylinders = 9;
  e.MaxBoost = 7.0f;
  e.ClampParams(2);  // saloon: 1000..2000 cc, 1..4 cylinders
  EXPECT_EQ(e.Displacement, 2000.0f);
  EXPECT_EQ(e.Cylinders, 4);
  EXPECT_EQ(e.MaxBoost, 3.0f);
  EXPECT_NEAR(e.IdleSpeed, 104.71f, 1e-4f);
  // The derived figures follow the clamped displacement, not the 5000 asked for: 0.143 x 2000
  // gives a peak torque of 286.
  EXPECT_NEAR(e.PeakTorque, 0.143f * 2000.0f, 1e-2f);
  EXPECT_GT(e.MaxPower, 0.0f);
  EXPECT_NEAR(e.ClutchMaxTorque, 1.5f * e.MaxTorque, 1e-3f);
  EXPECT_EQ(e.FiringOrder[0], 1);
  EXPECT_EQ(e.FiringOrder[3], 2);
  EXPECT_EQ(e.GetFrictionTorque(0.0f), 0.015f * e.PeakTorque);
  EXPECT_NEAR(e.GetMass(), 100.0f, 1e-4f);
}

TEST(CarEngine, EngineFilesRoundTripAndRefuseLaterVersions) {
  TempProgramFolder folder;
  auto car = LoadCar(4);
  Engine& e = car->CarEngine;
  e.Samples[0].Data = new float[3]{0.1f, -0.2f, 0.3f};
  e.Samples[0].Count = 3;
  e.Sound.Values[13] = 7000.0f;
  folder.Write("data/engine/folder", "");
  ASSERT_TRUE(e.SaveFile("data\\engine\\TQE_test.eng", nullptr));
  Engine back;
  back.Init();
  back.Reset();
  ASSERT_TRUE(back.LoadFile("data\\engine\\TQE_test.eng", nullptr, &back));
  EXPECT_EQ(back.Displacement, e.Displacement);
  EXPECT_EQ(back.TorqueFactor, e.TorqueFactor);
  EXPECT_EQ(back.Flags & Engine::TurboBit, e.Flags & Engine::TurboBit);
  ASSERT_EQ(back.Samples[0].Count, 3);
  EXPECT_EQ(back.Samples[0].Data[1], -0.2f);
  EXPECT_EQ(memcmp(back.Sound.Values, e.Sound.Values, sizeof e.Sound.Values), 0);
  back.Free();
  std::string image = folder.Read("data/engine/TQE_test.eng");
  // Only this byte differs from the file that loaded above, so the refusal rests on it.
  image[7] = (char)251;
  folder.Write("data/engine/TQE_late.eng", image);
  Engine late;
  late.Init();
  EXPECT_FALSE(late.LoadFile("data\\engine\\TQE_late.eng", nullptr, &late));
  // A file cut after 40 bytes has to be reported as a failure too.
  folder.Write("data/engine/TQE_short.eng", image.substr(0, 40));
  EXPECT_FALSE(late.LoadFile("data\\engine\\TQE_short.eng", nullptr, &late));
  late.Free();
}

}  // namespace
