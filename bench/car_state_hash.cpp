// Prints hashes of the car state of the two 24-car grids of car_step (spread
// and packed) on the flat test world, driven for 1500 steps with changing
// throttle, brakes, steering and gear changes, every 300 steps. Two builds or
// two commits that print the same lines step the cars bit for bit alike;
// bench/compare_car_step.sh compares them so.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "physics/car_tables.h"
#include "test_support/car_drive.h"

namespace {

void HashBytes(uint64_t& h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

// CarDrive's hash and the wheels' forces, contact, tread heat, wear and dirt,
// air, brake and damage.
uint64_t DeepHash(const CarDrive& drive) {
  uint64_t h = drive.StateHash();
  for (const auto& car : drive.Cars) {
    for (int i = 0; i < car->WheelCount; ++i) {
      const Wheel& w = car->Wheels[i];
      HashBytes(h, &w.Force, sizeof w.Force);
      HashBytes(h, &w.ContactPoint, sizeof w.ContactPoint);
      HashBytes(h, &w.LastDisplacement, sizeof w.LastDisplacement);
      HashBytes(h, w.Segments, sizeof w.Segments);
      for (float v : {w.AirHeat, w.BrakeHeat, w.Pressure, w.SlipShown, w.Load, w.Toe}) HashBytes(h, &v, sizeof v);
      HashBytes(h, w.TempIndex, sizeof w.TempIndex);
      HashBytes(h, w.Deformation, sizeof w.Deformation);
    }
    for (float v : {car->AligningTorqueSum, car->SteerAngle, car->Fuel}) HashBytes(h, &v, sizeof v);
  }
  return h;
}

}  // namespace

int main() {
  const float spacing[2][2] = {{40.0f, 40.0f}, {3.0f, 6.0f}};
  const char* names[2] = {"spread", "packed"};
  int failed = 0;
  for (int grid = 0; grid < 2; ++grid) {
    CarDrive drive;
    for (int i = 0; i < 24; ++i)
      drive.AddCar(i % CAR_COUNT, spacing[grid][0] * (float)(i % 6), spacing[grid][1] * (float)(i / 6));
    drive.Step(100);
    for (int step = 0; step < 1500; ++step) {
      int i = 0;
      for (auto& car : drive.Cars) {
        // Straight, weaving and a held turn in stretches of 1.5 s; a brake
        // every 4 s; an upshift every 2 s.
        const int stretch = step / 150 % 3;
        const float t = (float)step * 0.01f + (float)i;
        const float steer = stretch == 1 ? std::sin(t * 0.7f) : (stretch == 2 ? 0.6f : 0.0f);
        const float brake = step % 400 > 330 ? 0.8f : 0.0f;
        const float throttle = brake > 0.0f ? 0.0f : 0.3f + 0.05f * (float)(i % 12);
        CarDrive::SetInputs(*car, throttle, brake, steer, step % 200 == 1, 0);
        ++i;
      }
      drive.Step();
      if (step % 300 == 299)
        std::printf("%s grid, step %4d: %016llx\n", names[grid], step + 1, (unsigned long long)DeepHash(drive));
    }
    for (const auto& car : drive.Cars) failed |= CarDrive::HasNaN(*car);
  }
  if (failed) std::printf("a car's state is not finite\n");
  return failed;
}
