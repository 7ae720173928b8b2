/*
 * Checks a value that moves to a target along a fourth-degree polynomial in time. Init sets the
 * value and velocity, Plan works out the coefficients for a move of given duration, and Advance
 * steps along it. A new Plan may come in mid-move and starts from the current value and velocity.
 * Once the duration is used up, the value rests exactly on the target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/smooth_value.h"

TEST(SmoothValue, MoveFromRestHitsTheKnownPoints) {
  SmoothValue v;
  v.Init(0.0f, 0.0f);
  v.Plan(1.0f, 0.0f, 1.0f);
  EXPECT_NEAR(v.StartAccel, 12.0f, 1e-3f);
  EXPECT_NEAR(v.Jerk, -48.0f, 1e-3f);
  EXPECT_NEAR(v.Snap, 72.0f, 1e-3f);
  v.Advance(0.5f);
  // With the coefficients above, half-way gives 12/8 - 48/48 + 72/384 = 1.5 - 1 + 0.1875 = 0.6875.
  EXPECT_NEAR(v.Value, 0.6875f, 1e-5f);
  EXPECT_NEAR(v.Velocity, 1.5f, 1e-5f);
  v.Advance(0.5f);
  EXPECT_EQ(v.Value, 1.0f);
  EXPECT_EQ(v.Velocity, 0.0f);
}

TEST(SmoothValue, EndsOnTargetWithWantedVelocityAndNoAcceleration) {
  struct Case {
    float Start, StartVelocity, Target, EndVelocity, Duration;
  } cases[] = {{0, 0, 1, 0, 1}, {5, -3, -2, 4, 0.25f}, {100, 20, 100, 0, 3}, {-1, 0, 1, -2, 0.01f}};
  for (const Case& c : cases) {
    SmoothValue v;
    v.Init(c.Start, c.StartVelocity);
    v.Plan(c.Target, c.EndVelocity, c.Duration);
    float T = c.Duration;
    // The polynomial is evaluated here because Advance lands exactly on the target at the end,
    // which would hide wrong coefficients.
    float value = v.StartValue + v.StartVelocity * T + v.StartAccel * T * T / 2 + v.Jerk * T * T * T / 6 +
                  v.Snap * T * T * T * T / 24;
    float velocity = v.StartVelocity + v.StartAccel * T + v.Jerk * T * T / 2 + v.Snap * T * T * T / 6;
    float accel = v.StartAccel + v.Jerk * T + v.Snap * T * T / 2;
    // Rounding errors grow as the duration shrinks, so the velocity tolerance is divided by T and
    // the acceleration's by T squared. The last case has scale 4 and T 0.01, which allows 0.4 and
    // 400.
    float scale = 1.0f + std::fabs(c.Target) + std::fabs(c.StartVelocity) + std::fabs(c.EndVelocity);
    EXPECT_NEAR(value, c.Target, 1e-4f * scale);
    EXPECT_NEAR(velocity, c.EndVelocity, 1e-3f * scale / T);
    EXPECT_NEAR(accel, 0.0f, 1e-2f * scale / (T * T));
  }
}

TEST(SmoothValue, ReplanningMidMoveHasNoKink) {
  SmoothValue v;
  v.Init(0.0f, 0.0f);
  v.Plan(10.0f, 0.0f, 2.0f);
  v.Advance(0.7f);
  float value = v.Value, velocity = v.Velocity;
  // The move is at about 4.37 with velocity 8.87 here. The new start acceleration is about -166,
  // which changes the velocity by only 0.017 in 0.1 ms.
  v.Plan(-5.0f, 0.0f, 1.0f);
  v.Advance(1e-4f);
  EXPECT_NEAR(v.Value, value + velocity * 1e-4f, 1e-3f);
  EXPECT_NEAR(v.Velocity, velocity, 0.05f);  // only the new acceleration over 0.1 ms
  // Past the end in one step: exactly on the target, at rest, and it stays there.
  v.Advance(5.0f);
  v.Advance(1.0f);
  EXPECT_EQ(v.Value, -5.0f);
  EXPECT_EQ(v.Velocity, 0.0f);
  EXPECT_EQ(v.Time, v.Duration);
}

TEST(SmoothValue, ZeroDurationJumpsWithoutNaN) {
  SmoothValue v;
  v.Init(3.0f, 1.0f);
  // The coefficients depend on division by the duration, so zero needs its own path; the target is
  // then reached at the next Advance.
  v.Plan(7.0f, 0.0f, 0.0f);
  EXPECT_FALSE(std::isnan(v.StartAccel) || std::isnan(v.Jerk) || std::isnan(v.Snap));
  v.Advance(0.01f);
  EXPECT_EQ(v.Value, 7.0f);
}
