// Heat flow, wear and the display indexes of a tyre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics/car_wheel_seam.h"
#include "physics/tyre_capacities.h"
#include "test_support/tyre_rig.h"

namespace {

// Gives the coldest body of the whole wheel in kelvin. The records hold heat, not temperature, so
// each value is divided by its own capacity. That of a tread layer depends on its remaining depth,
// so the depth has to be read afresh at each call.
float MinimumTemperature(const TyreRig& rig) {
  const Wheel& w = rig.wheel;
  const Axle& a = rig.axle;
  float t = std::min(w.AirHeat / AirCapacity(w), w.BrakeHeat / DiscCapacity(a));
  for (const TyreSegment& s : w.Segments) {
    for (int l = 0; l < 3; ++l) {
      t = std::min(t, s.TreadHeat[l] / TreadCapacity(s.Depth[l], a));
      t = std::min(t, s.SurfaceHeat[l] / SurfaceCapacity(a));
    }
    for (float h : s.SidewallHeat) t = std::min(t, h / SidewallCapacity(a));
  }
  return t;
}

float MeanTread(const TyreRig& rig) {
  float sum = 0.0f;
  for (int i = 0; i < TyreSegmentCount; ++i) sum += rig.MeanTreadTemperature(i);
  return sum / (float)TyreSegmentCount;
}

}  // namespace

TEST(TyreHeat, SlidingTyreHeatsThenCoolsTowardsTheAirAndNeverBelow) {
  TyreRig rig;
  rig.Place(0.29f, Vec3{0.0f, 30.0f, 0.0f}, 0.0f);
  rig.spin = rig.SpinForSlipRatio(0.3f);
  // The start values are taken before the first step, because the heating checks further down are
  // rises above them: 1 K for the tread's mean, 10 K for the middle surface lane of segment 5.
  const float start = MeanTread(rig);
  const float startSurface = rig.wheel.Segments[5].SurfaceHeat[1] / SurfaceCapacity(rig.axle);
  float depths[TyreSegmentCount][3];
  for (int i = 0; i < 1000; ++i) {  // 10 s of wheelspin
    // The depths are copied before every step, so a layer that grows back in a single step fails
    // at once, even if the run as a whole wears it down.
    for (int s = 0; s < TyreSegmentCount; ++s)
      for (int l = 0; l < 3; ++l) depths[s][l] = rig.wheel.Segments[s].Depth[l];
    rig.PhysicsStep();
    for (int s = 0; s < TyreSegmentCount; ++s)
      for (int l = 0; l < 3; ++l) ASSERT_LE(rig.wheel.Segments[s].Depth[l], depths[s][l]);
  }
  const float hot = MeanTread(rig);
  EXPECT_GT(hot, start + 1.0f);
  EXPECT_GT(rig.wheel.Segments[5].SurfaceHeat[1] / SurfaceCapacity(rig.axle), startSurface + 10.0f);
  EXPECT_GT(rig.wheel.AirHeat / AirCapacity(rig.wheel), Kelvin20 + 1.0f);
  EXPECT_GE(rig.wheel.TempIndex[1], TemperatureIndex(start));
  // Lifted into still air: every body cools towards 20 C and none below it.
  rig.onGround = 0;
  float previous = hot;
  for (int minute = 0; minute < 60; ++minute) {
    // 6000 steps of 0.01 s make one minute, so the outer loop covers an hour. The minimum is
    // checked after every step, which also catches a brief undershoot that a check once a minute
    // would miss. The 0.01 K of slack leaves room for rounding.
    for (int i = 0; i < 6000; ++i) {
      rig.wheel.StepTemperatures(rig.axle, 0.01f, 1.0f, 0);
      ASSERT_GE(MinimumTemperature(rig), Kelvin20 - 0.01f);
    }
    const float now = MeanTread(rig);
    EXPECT_LE(now, previous + 1e-3f);
    previous = now;
  }
  // Half of the excess over 20 C must be gone after the hour: a tread 60 K above it has to end
  // less than 30 K above.
  EXPECT_LT(previous - Kelvin20, (hot - Kelvin20) * 0.5f);
}

TEST(TyreHeat, WearOnlyGrowsAndFrictionOnlyHeatsAtEverySlipAngle) {
  // Small slip angles sit where the lateral curve lies above the slope line:
  // the friction work there must not turn negative.
  for (double deg : {0.5, 1.0, 2.0, 6.0, 15.0}) {
    TyreRig rig(0);
    const float rad = (float)(deg * 3.14159265 / 180.0);
    // The speed stays 30 at every angle and only its direction turns. At 15 degrees it is about
    // 7.8 sideways and 29.0 forwards. With a slip ratio of zero set below, the slip under test
    // comes from the angle.
    rig.Place(0.285f, Vec3{30.0f * std::sin(rad), 30.0f * std::cos(rad), 0.0f}, 0.0f);
    rig.spin = rig.SpinForSlipRatio(0.0f);
    float before[TyreSegmentCount][3], surface[TyreSegmentCount][3];
    float total0 = 0.0f;
    for (const TyreSegment& s : rig.wheel.Segments)
      for (float d : s.Depth) total0 += d;
    for (int i = 0; i < 4000; ++i) {
      // Both arrays are refilled before each sub-step, so the two assertions compare neighbouring
      // states. A gain in depth or a loss of surface heat cannot hide behind the opposite change
      // in later sub-steps.
      for (int s = 0; s < TyreSegmentCount; ++s)
        for (int l = 0; l < 3; ++l) {
          before[s][l] = rig.wheel.Segments[s].Depth[l];
          surface[s][l] = rig.wheel.Segments[s].SurfaceHeat[l];
        }
      rig.SubStep();
      for (int s = 0; s < TyreSegmentCount; ++s)
        for (int l = 0; l < 3; ++l) {
          ASSERT_LE(rig.wheel.Segments[s].Depth[l], before[s][l]) << deg;
          ASSERT_GE(rig.wheel.Segments[s].SurfaceHeat[l], surface[s][l]) << deg;
        }
    }
    float total = 0.0f;
    for (const TyreSegment& s : rig.wheel.Segments)
      for (float d : s.Depth) total += d;
    // At 0.5 and 1 degree the total depth may stay equal, since the assertions above only forbid
    // growth. From 2 degrees on the wear has to show in the sum.
    if (deg >= 2.0) {
      EXPECT_LT(total, total0) << deg;
    }
  }
}

TEST(TyreHeat, RollingTyreHeatsAllSixteenSegmentsEvenlyALockedOneASingleSegment) {
  TyreRig rolling;
  rolling.Place(0.285f, Vec3{0.0f, 30.0f, 0.0f}, 0.0f);
  rolling.spin = rolling.SpinForSlipRatio(0.05f);
  // Segment 0 gives the start temperature for all segments, which relies on a fresh rig having
  // them equally warm.
  const float start = rolling.MeanTreadTemperature(0);
  for (int i = 0; i < 20000; ++i) rolling.SubStep();  // 10 s
  float lo = 1e9f, hi = 0.0f;
  for (int s = 0; s < TyreSegmentCount; ++s) {
    lo = std::min(lo, rolling.MeanTreadTemperature(s) - start);
    hi = std::max(hi, rolling.MeanTreadTemperature(s) - start);
  }
  EXPECT_GT(lo, 0.5f);
  // The spread is bound to the largest rise: if the hottest segment gained 10 K, the coolest must
  // have gained more than 9.5 K.
  EXPECT_LT(hi - lo, 0.05f * hi);

  TyreRig locked;
  locked.Place(0.285f, Vec3{0.0f, 20.0f, 0.0f}, 0.0f);
  locked.brakeFriction = 1e6f;
  // The slice is noted before the first sub-step. If the brake failed to hold the wheel, Rotation
  // would move on and the heat would reach other slices, so the index is compared again before the
  // segments are judged.
  const int under = TreadSliceIndex(locked.wheel.Rotation);
  const float surface0 = locked.wheel.Segments[0].SurfaceHeat[1];
  for (int i = 0; i < 2000; ++i) locked.SubStep();
  EXPECT_EQ(TreadSliceIndex(locked.wheel.Rotation), under);
  for (int s = 0; s < TyreSegmentCount; ++s) {
    if (s == under) {
      EXPECT_GT(locked.wheel.Segments[s].SurfaceHeat[1], surface0 * 1.2f);
    } else {
      // Exact equality is meant here: a sub-step may not write even a rounding error into a
      // segment that is off the ground.
      EXPECT_EQ(locked.wheel.Segments[s].SurfaceHeat[1], surface0) << s;
    }
  }
}

TEST(TyreHeat, StillTyreAtTwentyDegreesStaysAndShowsIndexZero) {
  TyreRig rig;
  // Tyre, air and disc are all put at 20 C, since any one left warmer could pass heat to the
  // others and the tyre would not stay still.
  rig.SetTyreTemperature(Kelvin20);
  rig.wheel.AirHeat = AirCapacity(rig.wheel) * Kelvin20;
  rig.wheel.BrakeHeat = DiscCapacity(rig.axle) * Kelvin20;
  rig.wheel.Pressure = rig.wheel.SetPressure;
  const float air = rig.wheel.AirHeat, tread = rig.wheel.Segments[3].TreadHeat[0];
  for (int i = 0; i < 100; ++i) rig.wheel.StepTemperatures(rig.axle, 0.01f, 1.0f, 0);
  // The tolerance is relative, because the values are heats: 1e-4 of them is about 0.03 K at 20 C.
  EXPECT_NEAR(rig.wheel.AirHeat, air, 1e-4f * air);
  EXPECT_NEAR(rig.wheel.Segments[3].TreadHeat[0], tread, 1e-4f * tread);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rig.wheel.TempIndex[i], 0) << i;
  EXPECT_EQ(rig.wheel.WearIndex[0], 7);
  EXPECT_EQ(rig.wheel.DirtIndex, 0);
}

TEST(TyreHeat, BurstAboveTwoHundredDegreesAndTheWearAndDirtIndexes) {
  const struct {
    float t;
    int burst;
  } rows[] = {{Kelvin200 - 0.5f, 0}, {Kelvin200 + 0.5f, 1}};
  for (const auto& row : rows) {
    TyreRig rig;
    rig.SetTyreTemperature(row.t);
    // The step is a nanosecond long, so the temperature hardly moves and the half kelvin on either
    // side of the limit decides the result.
    rig.wheel.StepTemperatures(rig.axle, 1e-9f, 1.0f, 0);
    EXPECT_EQ(rig.wheel.Burst, row.burst) << row.t;
  }
  TyreRig worn;
  const float d = 0.03f * worn.axle.Radius;
  for (TyreSegment& s : worn.wheel.Segments) {
    // The three depths fix both ends and the middle of the wear scale. Three tenths of d gives 0
    // and the whole of d gives 7. Between them, 0.65 lies halfway: (0.65 - 0.3) / 0.7 * 7 = 3.5.
    s.Depth[0] = 0.3f * d;
    s.Depth[1] = d;
    s.Depth[2] = 0.65f * d;
    s.Dirt = 0.16f;
  }
  worn.wheel.StepTemperatures(worn.axle, 0.01f, 1.0f, 0);
  EXPECT_EQ(worn.wheel.WearIndex[0], 0);
  EXPECT_EQ(worn.wheel.WearIndex[1], 7);
  EXPECT_EQ(worn.wheel.WearIndex[2], 4);  // 3.5 rounds up
  EXPECT_EQ(worn.wheel.DirtIndex, 7);
  EXPECT_EQ(worn.wheel.IsTyreWorn(100), 1);
  EXPECT_EQ(worn.wheel.IsTyreWorn(30), 1);
}

TEST(TyreHeat, PressureChangeKeepsTheAirTemperature) {
  TyreRig rig;
  const float before = rig.wheel.AirHeat / AirCapacity(rig.wheel);
  rig.wheel.SetPressure = 100000.0f;
  // The call has to bring the heat into line with the new air mass. Temperature is heat over
  // capacity, so a changed mass with the old heat would read as a jump in temperature.
  CarSeam::SetTyreAirMass(rig.wheel, rig.axle);
  EXPECT_NEAR(rig.wheel.AirHeat / AirCapacity(rig.wheel), before, 1e-3f);
  EXPECT_LT(rig.wheel.AirMass, 1.205f * rig.axle.AirVolume * 2.0f);
}
