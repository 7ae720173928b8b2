// A car placed again after hard driving starts as a new car does.
#include <gtest/gtest.h>

#include "test_support/car_drive.h"

namespace {

// Away with steering for two seconds after the car is set down.
const DriveCommand AfterPlacing[] = {
    {20, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.3f, 0.0f, 0.0f, 1, 0}, {120, 1.0f, 0.0f, 0.5f, 0, 0}, {59, 0.2f, 0.6f, -0.4f, 0, 0},
};

// Drives on from whatever state the car is in: 20 + 1 + 120 + 59 = 200 steps. Two runs can be
// compared only if both cars start these steps in equal state.
uint64_t HashAfterPlacing(CarDrive& drive) {
  drive.Run(AfterPlacing, sizeof AfterPlacing / sizeof AfterPlacing[0]);
  EXPECT_FALSE(CarDrive::HasNaN(*drive.Cars[0]));
  return drive.StateHash();
}

TEST(CarPlacing, APlacedCarDrivesLikeANewOne) {
  for (const int index : {2, 11}) {
    SCOPED_TRACE(index);
    // The reference hash comes from a car that was just added, in a drive of its own that ends
    // with this block.
    uint64_t fresh;
    {
      CarDrive drive;
      ASSERT_NE(drive.AddCar(index), nullptr);
      fresh = HashAfterPlacing(drive);
    }
    CarDrive drive;
    Car* car = drive.AddCar(index);
    ASSERT_NE(car, nullptr);
    const DriveCommand hard[] = {
        {1, 0.5f, 0.0f, 0.0f, 1, 0}, {300, 1.0f, 0.0f, 0.8f, 0, 0}, {150, 0.0f, 1.0f, -1.0f, 0, 0}, {100, 1.0f, 0.0f, -0.6f, 0, 0},
    };
    drive.Run(hard, sizeof hard / sizeof hard[0]);
    // Speed and steering must be non-zero here, or the zero checks after PlaceAt would prove
    // nothing.
    ASSERT_GT(car->Speed, 2.0f);
    ASSERT_NE(car->SteerAngle, 0.0f);
    car->Position = FixedVec{0, 0, FloatToFixed(1.0f)};
    car->PlaceAt(0.0f, 0, 0);
    EXPECT_EQ(car->SteerAngle, 0.0f);
    EXPECT_EQ(car->SteerRate, 0.0f);
    EXPECT_EQ(car->SteerRequest, 0.0f);
    EXPECT_EQ(car->AntiLockLeft, 0.0f);
    EXPECT_EQ(car->LastShiftGear, 1);
    EXPECT_EQ(car->TouchedObjectCount, 0);
    // The test itself refills the tank and starts the engine before the second run.
    car->SetFuelPercent(100);
    car->CarEngine.Start();
    EXPECT_EQ(HashAfterPlacing(drive), fresh);
  }
}

}  // namespace
