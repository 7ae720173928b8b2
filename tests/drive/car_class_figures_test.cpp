// Performance figures of the built-in cars against the ranges of their
// classes, each driven headless on the test world's road by a simple test
// driver that holds its line and keeps the driven wheels from spinning away:
// 0-100 km/h from rest, top speed at full throttle, the steady lateral
// acceleration at 100 km/h on a circle tightened slowly until the car can no
// longer hold it, and the stopping distance from 100 km/h at full brake with
// anti-lock. One test per car, so that the cars run in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "physics/car_definition_source.h"
#include "physics/car_tables.h"
#include "physics/vec3_ops.h"
#include "test_support/car_classes.h"
#include "test_support/car_drive.h"

namespace {

float Heading(const Car& car) { return std::atan2(-car.Orientation.m[1], car.Orientation.m[4]); }

// The test driver: steers back to heading 0 and eases the throttle while a
// driven axle spins (the computer drivers' own limiter). Steering +1 is full
// left.
struct TestDriver {
  CarDrive Drive;
  Car* C{};
  float Time{};
  int NaN{};

  explicit TestDriver(int index) {
    C = Drive.AddCar(index, 0.0f, -300.0f);
    C->AntiLock = 1;
    Drive.Step(100);
  }
  // One step; steer > 1e3 means "hold heading 0".
  void Step(float throttle, float brake, float steer = 2e3f) {
    if (steer > 1e3f) steer = std::clamp(-3.0f * Heading(*C) - 0.4f * C->AngularVelocity.z, -1.0f, 1.0f);
    const Vec3 ahead{0.0f, 1.0f, 0.0f};
    CarDrive::SetInputs(*C, 0.0f, 0.0f, steer);
    float relieved = brake;  // the driver brakes on the anti-lock alone
    C->LimitWheelSlip(1.0f, &relieved, &throttle, ahead);
    uint16_t* v = C->Inputs.Values;
    v[CarInputs::Throttle] = (uint16_t)std::lround(std::clamp(throttle, 0.0f, 1.0f) * 65535.0f);
    v[CarInputs::Brake] = (uint16_t)std::lround(std::clamp(brake, 0.0f, 1.0f) * 65535.0f);
    Drive.Step();
    Time += 0.01f;
    NaN |= CarDrive::HasNaN(*C);
  }
  float Kmh() const { return Drive.SpeedKmh(*C); }
  void ReachHundred() {
    for (int s = 0; s < 3000 && Kmh() < 100.0f; ++s) Step(1.0f, 0.0f);
  }
  // Throttle and brake that hold 100 km/h, with the throttle's integral i.
  void HoldHundred(float* i, float steer) {
    const float err = 100.0f - Kmh();
    *i = std::clamp(*i + 0.002f * err, 0.0f, 1.0f);
    Step(std::clamp(*i + 0.1f * err, 0.0f, 1.0f), std::clamp(-0.05f * err, 0.0f, 1.0f), steer);
  }
};

struct Figures {
  float Accel{-1}, Top{}, Lateral{}, Braking{-1};
  int NaN{};
};

// Seconds from rest to 100 km/h at full throttle; -1 when never.
float ZeroToHundred(int index, int* nan) {
  TestDriver d(index);
  float t = -1.0f;
  for (int s = 0; s < 3000 && t < 0.0f && !d.NaN; ++s) {
    d.Step(1.0f, 0.0f);
    if (d.Kmh() >= 100.0f) t = d.Time;
  }
  *nan |= d.NaN;
  return t;
}

// The highest speed at full throttle: until the speed has gained less than
// 0.1 km/h in 5 s, at most 90 s.
float TopSpeed(int index, int* nan) {
  TestDriver d(index);
  float best = 0.0f, mark = 0.0f;
  for (int s = 1; s <= 9000 && !d.NaN; ++s) {
    d.Step(1.0f, 0.0f);
    best = std::max(best, d.Kmh());
    if (s % 500 == 0) {
      if (best < mark + 0.1f) break;
      mark = best;
    }
  }
  *nan |= d.NaN;
  return best;
}

// Metres from 100 km/h to rest at full brake, scaled to exactly 100 km/h
// from the speed at which the brake went on.
float Braking(int index, int* nan) {
  TestDriver d(index);
  d.ReachHundred();
  const float v0 = d.Kmh();
  const FixedVec start = d.C->Position;
  for (int s = 0; s < 1500 && d.C->Speed > 0.3f; ++s) d.Step(0.0f, 1.0f);
  *nan |= d.NaN;
  const float scale = 100.0f / v0;
  return Length(MetresBetween(d.C->Position, start)) * scale * scale;
}

// Steady lateral acceleration at 100 km/h, in g: the asked path curvature
// grows by 4 % a second from 0.5 g, the steering follows the path's
// curvature and the pedals hold the speed. The best half second counts in
// which the speed stayed within 3 km/h of 100, the steering off its lock and
// the car's yaw rate within 10 % of the path's turning (a steady slip angle,
// no spin); the run ends once the car has held neither the path nor the
// speed for 2 s.
float SteadyLateral(int index, int* nan) {
  TestDriver d(index);
  d.ReachHundred();
  const float target = 100.0f / 3.6f, wheelbase = d.C->Wheelbase;
  const float lock = (float)d.C->Setup->Lock * Pi / 180.0f;
  float asked = 0.5f * 9.81f, integral = 0.0f, pedal = 0.3f, pathCurvature = 0.0f, best = 0.0f;
  Vec3 previous = d.C->Velocity;
  float window[50] = {};
  int held = 0, lost = 0;
  for (int s = 0; s < 6000 && lost < 200 && !d.NaN; ++s) {
    asked *= 1.0004f;
    const float curvature = asked / (target * target);
    const float yawCurvature = d.C->AngularVelocity.z / std::max(1.0f, d.C->Speed);
    integral += 6.0f * wheelbase * (curvature - pathCurvature) * 0.01f;
    const float angle = wheelbase * curvature + integral + 0.3f * wheelbase * (curvature - yawCurvature);
    const float steer = std::clamp(angle / lock, -1.0f, 1.0f);
    d.HoldHundred(&pedal, steer);
    const Vec3 v = d.C->Velocity;
    const Vec3 a = (v - previous) * 100.0f;
    previous = v;
    const float speed = std::max(1.0f, Length(v));
    const float lateral = (v.x * a.y - v.y * a.x) / speed;  // towards the left
    pathCurvature = lateral / (speed * speed);
    const int steady = std::fabs(d.Kmh() - 100.0f) < 3.0f && std::fabs(steer) < 0.999f &&
                       std::fabs(yawCurvature - pathCurvature) < 0.1f * std::fabs(pathCurvature);
    held = steady ? held + 1 : 0;
    window[s % 50] = lateral;
    if (held >= 50) {
      float sum = 0.0f;
      for (float w : window) sum += w;
      best = std::max(best, sum / 50.0f / 9.81f);
    }
    const int holding = pathCurvature > 0.8f * curvature && yawCurvature < 1.5f * curvature &&
                        std::fabs(d.Kmh() - 100.0f) < 5.0f;
    lost = holding ? 0 : lost + 1;
  }
  *nan |= d.NaN;
  return best;
}

Figures Measure(int index) {
  Figures f;
  f.Accel = ZeroToHundred(index, &f.NaN);
  f.Top = TopSpeed(index, &f.NaN);
  f.Braking = Braking(index, &f.NaN);
  f.Lateral = SteadyLateral(index, &f.NaN);
  return f;
}

int Inside(float v, const float r[2]) { return v >= r[0] && v <= r[1]; }

class CarFigures : public ::testing::TestWithParam<int> {};

TEST_P(CarFigures, InsideItsClass) {
  const char* code = CarTable[GetParam()].Code;
  const ClassRange* r = CarClassOf(code);
  ASSERT_NE(r, nullptr) << code;
  const Figures f = Measure(GetParam());
  EXPECT_EQ(f.NaN, 0);
  EXPECT_TRUE(Inside(f.Accel, r->Accel)) << "0-100 km/h " << f.Accel << " s";
  EXPECT_TRUE(Inside(f.Top, r->Top)) << "top speed " << f.Top << " km/h";
  EXPECT_TRUE(Inside(f.Lateral, r->Lateral)) << "lateral " << f.Lateral << " g";
  EXPECT_TRUE(Inside(f.Braking, r->Braking)) << "braking " << f.Braking << " m";
  std::printf("%s %-20s 0-100 %5.2f s%s top %5.1f%s lat %5.3f g%s brake %5.1f m%s\n", code, r->Class, f.Accel,
              Inside(f.Accel, r->Accel) ? " " : "*", f.Top, Inside(f.Top, r->Top) ? " " : "*", f.Lateral,
              Inside(f.Lateral, r->Lateral) ? " " : "*", f.Braking, Inside(f.Braking, r->Braking) ? " " : "*");
}

// Driving straight at 100 km/h with the steering centred, a car keeps its
// heading: it turns no faster than its tyres let a slightly off-centre mass
// (the driver's seat) pull it, and the yaw rate it reports is the turn it
// makes.
TEST_P(CarFigures, KeepsItsHeadingWithTheSteeringCentred) {
  TestDriver d(GetParam());
  d.ReachHundred();
  float pedal = 0.3f, fastest = 0.0f;
  for (int s = 0; s < 100; ++s) d.HoldHundred(&pedal, 2e3f);
  const float start = Heading(*d.C);
  float before = start, slip = 0.0f;
  for (int s = 0; s < 1000; ++s) {
    d.HoldHundred(&pedal, 0.0f);
    const float h = Heading(*d.C);
    fastest = std::max(fastest, std::fabs(d.C->AngularVelocity.z));
    slip = std::max(slip, std::fabs(d.C->AngularVelocity.z - (h - before) * 100.0f));
    before = h;
  }
  EXPECT_EQ(d.NaN, 0);
  EXPECT_LT(std::fabs(Heading(*d.C) - start), 0.01f);
  EXPECT_LT(fastest, 0.002f);
  EXPECT_LT(slip, 0.001f);
  std::printf("%s heading %.4f rad in 10 s, yaw rate at most %.4f rad/s, off the turn by %.4f\n", CarTable[GetParam()].Code,
              Heading(*d.C) - start, fastest, slip);
}

INSTANTIATE_TEST_SUITE_P(BuiltInCars, CarFigures, ::testing::Range(0, (int)CAR_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(CarTable[info.param].Code); });

}  // namespace
