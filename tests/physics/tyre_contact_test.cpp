// The tyre contact model against its formulas: friction by slip ratio, slip
// angle, load, surface and temperature; the shape of the curves; the brush
// mode at low speed; finite results in the degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/force_curves.h"
#include "physics/physics_list.h"
#include "physics/tyre_tables.h"
#include "physics/vec3_ops.h"
#include "test_support/tyre_rig.h"

namespace {

// The friction curves written out from their shape parameters, without the
// sampled tables: {a1, a2, a3, a4, a5, a6} by [lateral][loose].
const float CurveParameters[2][2][6] = {
    {{1.5f, 1.8f / 1.5f, 0.0f, 1.15f, 2.4f, 0.95f}, {1.5f, 4.0f / 1.5f, 0.15f, 0.85f, 8.0f / 1.5f, 1.0f}},
    {{1.5f, 0.95f * 1.2f, 0.0f, 0.95f, 2.4f, 0.95f}, {1.5f, 4.0f / 1.5f, 0.2f, 0.9f, 8.0f / 1.5f, 1.1f}},
};

double Hermite(double p0, double p1, double m0, double m1, double t) {
  return (2 * p0 - 2 * p1 + m0 + m1) * t * t * t + (3 * p1 - 3 * p0 - 2 * m0 - m1) * t * t + m0 * t + p0;
}

double Curve(int lateral, int loose, double u) {
  const float* a = CurveParameters[lateral][loose];
  if (u >= a[4]) return a[5];
  if (u < a[1]) return Hermite(0, a[3], a[0], a[1] * a[2], u / a[1]);
  return Hermite(a[3], a[5], (a[4] - a[1]) * a[2], 0, (u - a[1]) / (a[4] - a[1]));
}

struct Expected {
  double mu, force, peak;
};

// Steady sliding of the tread at slip ratio kappa and slip angle alpha, from
// the grip limit and camber that the model reports.
Expected SteadySliding(const TyreRig& rig, int loose, double kappa, double alpha) {
  const Wheel& w = rig.wheel;
  const double r = rig.axle.Radius;
  const double k = rig.axle.StiffnessFactor * w.Pressure * 0.9;
  double sl = 2 * kappa;
  const double st = -0.1 * w.CamberCos - std::tan(alpha);
  double s = std::sqrt(sl * sl + st * st);
  const double slope = loose ? 4.0 : 1.8;
  const double p = std::max(0.001, std::sqrt(w.GripLimit / (2 * k * r)) * slope * 0.35);
  if (!loose && s > p) {
    const double x = s - p;
    if (x < 3 * p) {
      const double t = x / (3 * p);
      sl = sl + (sl / 2 - sl) * (3 - 2 * t) * t * t;
    } else {
      sl = sl / 2;
    }
    s = std::sqrt(sl * sl + st * st);
  }
  const double u = CurveParameters[0][loose][1] * s / p;
  const double mb = Curve(0, loose, u), ma = Curve(1, loose, u);
  const double wl = st / s;
  const double mu = mb + (ma - mb) * wl * wl;
  const double fmax = (r - rig.axle.RimRadius) * k * 0.999;
  return Expected{mu, std::min(fmax, mu * w.GripLimit), p};
}

// Runs the rig at a fixed slip long enough for the tread to settle, with
// heat, wear and dirt held still. (A hub held rigidly at high load and low
// speed lets the tread's lean and crown shift swing sideways; 30 m/s keeps
// every case here steady.)
void Settle(TyreRig& rig, float hubZ, float speed, double kappa, double alpha, int subSteps = 400) {
  rig.Place(hubZ, Vec3{speed * (float)std::sin(alpha), speed * (float)std::cos(alpha), 0.0f}, 0.0f);
  rig.spin = rig.SpinForSlipRatio((float)kappa);
  CatchingUp = 1;
  for (int i = 0; i < subSteps; ++i) rig.SubStep();
  CatchingUp = 0;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const double Degree = 3.14159265358979 / 180.0;

}  // namespace

TEST(TyreContact, SteadySlidingForceFollowsTheCurvesAtEveryLoadSurfaceAndTemperature) {
  const float hubHeights[] = {0.296f, 0.29f, 0.28f};
  const int surfaces[] = {0, 2};
  const float temperatures[] = {293.15f, 323.15f, 443.15f};
  const double kappas[] = {-0.6, -0.2, -0.05, 0.03, 0.08, 0.2, 0.6};
  const double alphas[] = {0.0, 3.0, 8.0, -20.0};
  int cases = 0;
  for (float z : hubHeights)
    for (int kind : surfaces)
      for (float t : temperatures)
        for (double kappa : kappas)
          for (double alphaDeg : alphas) {
            TyreRig rig;
            rig.SetSurface(kind);
            rig.SetTyreTemperature(t);
            const double alpha = alphaDeg * Degree;
            Settle(rig, z, 30.0f, kappa, alpha);
            const int loose = SurfaceOfKind(kind).Loose;
            const Expected e = SteadySliding(rig, loose, kappa, alpha);
            SCOPED_TRACE(testing::Message() << "hub " << z << " kind " << kind << " T " << t << " kappa " << kappa
                                            << " alpha " << alphaDeg);
            const Wheel& w = rig.wheel;
            ASSERT_GT(w.Load, 0.0f);
            EXPECT_NEAR(w.PeakSlip, e.peak, 1e-4 * e.peak + 1e-6);
            EXPECT_NEAR(w.Friction, e.mu, 3e-3);
            const Vec3 f = rig.TreadForce();
            const double magnitude = std::sqrt((double)f.x * f.x + (double)f.y * f.y);
            EXPECT_NEAR(magnitude, e.force, 0.01 * e.force + 0.5);
            // Driving pushes forwards, braking backwards; a slip angle to the
            // right (travel towards +x) pulls the tyre to the left.
            EXPECT_EQ(f.y > 0.0f, kappa > 0.0);
            if (alphaDeg != 0.0) {
              EXPECT_EQ(f.x < 0.0f, alphaDeg > 0.0);
            }
            ++cases;
          }
  EXPECT_EQ(cases, 3 * 2 * 3 * 7 * 4);
}

TEST(TyreContact, LoadAndGripFollowDeflectionPressureAndTemperature) {
  // The load of a settled tyre is the pressure term times the stiffness term.
  for (float z : {0.298f, 0.293f, 0.285f, 0.27f}) {
    TyreRig rig;
    Settle(rig, z, 30.0f, 0.0, 0.0, 100);
    const Wheel& w = rig.wheel;
    const double p = w.Deflection;
    const double expected = w.Pressure / (1 + 0.001 * rig.axle.CrownRadius * rig.axle.Radius / (p * p)) *
                            rig.axle.TyreStiffness * p;
    EXPECT_NEAR(w.Load, expected, 1e-3 * expected) << z;
    EXPECT_NEAR(p, rig.axle.Radius - z, 1e-4) << z;
  }
  // Tyre at its optimum: lane factor 1; 60 K away 0.75; far away towards 0.5.
  const float optimum = CompoundOfType(5).Optimum + 273.15f;
  const struct {
    float offset, factor;
  } rows[] = {{0, 1.0f}, {60, 0.75f}, {-60, 0.75f}, {600, 0.5f + 0.5f / 101.0f}};
  float gripAtOptimum = 0.0f;
  for (const auto& row : rows) {
    TyreRig rig;
    rig.SetTyreTemperature(optimum + row.offset);
    Settle(rig, 0.29f, 30.0f, 0.0, 0.0, 40);
    if (row.offset == 0.0f) gripAtOptimum = rig.wheel.GripFactor;
    EXPECT_NEAR(rig.wheel.GripFactor / gripAtOptimum, row.factor, 1e-4) << row.offset;
  }
}

TEST(TyreContact, LongitudinalForcePeaksAtThePeakSlipAndFallsOffOnHardGround) {
  TyreRig probe;
  Settle(probe, 0.29f, 30.0f, 0.3, 0.0);
  const float peakSlip = probe.wheel.PeakSlip;  // combined slip S = 2 x slip ratio below the peak
  double best = 0, bestKappa = 0;
  std::vector<double> forces;
  for (double kappa = 0.005; kappa <= 1.0; kappa += 0.005) {
    TyreRig rig;
    Settle(rig, 0.29f, 30.0f, kappa, 0.0);
    const double f = rig.TreadForce().y;
    forces.push_back(f);
    if (f > best) best = f, bestKappa = kappa;
  }
  EXPECT_NEAR(bestKappa, peakSlip / 2, 0.006);
  // Well past the peak the hard curve gives 0.95 against 1.15 at the peak.
  EXPECT_NEAR(forces.back() / best, 0.95 / 1.15, 0.01);
  // Braking mirrors driving.
  TyreRig drive, brake;
  Settle(drive, 0.29f, 30.0f, 0.1, 0.0);
  Settle(brake, 0.29f, 30.0f, -0.1, 0.0);
  EXPECT_GT(drive.TreadForce().y, 0.0f);
  EXPECT_LT(brake.TreadForce().y, 0.0f);
}

TEST(TyreContact, LateralForceLevelsOffOnHardGroundAndLooseLongitudinalKeepsRising) {
  double last = 0;
  for (double deg : {1.0, 2.0, 4.0, 8.0, 12.0, 20.0, 30.0}) {
    TyreRig rig;
    Settle(rig, 0.29f, 30.0f, 0.0, deg * Degree);
    const double f = -rig.TreadForce().x;
    EXPECT_GT(f, 0.0);
    if (deg >= 12.0) {
      EXPECT_NEAR(rig.wheel.Friction, 0.95f, 0.01f) << deg;  // the lateral plateau
    }
    EXPECT_GE(f, last * 0.99) << deg;
    last = f;
  }
  // On loose ground the longitudinal curve climbs past its peak (combined
  // slip S = 2 x slip ratio = P) to 1.0 at twice the peak.
  TyreRig probe;
  probe.SetSurface(2);
  Settle(probe, 0.29f, 30.0f, 0.1, 0.0);
  const double p = probe.wheel.PeakSlip;
  double previous = 0;
  for (double share : {0.3, 0.5, 0.7, 0.9, 1.2}) {
    TyreRig rig;
    rig.SetSurface(2);
    Settle(rig, 0.29f, 30.0f, share * p, 0.0);
    EXPECT_GT(rig.wheel.Friction, previous) << share;
    if (share == 0.5) {
      EXPECT_NEAR(rig.wheel.Friction, 0.85f, 0.01f);
    }
    previous = rig.wheel.Friction;
  }
  EXPECT_NEAR(previous, 1.0f, 1e-3);
}

TEST(TyreContact, SlowRollingAndTyresOnTheRimUseTheStickingTread) {
  // 0.5 m/s is below 2 pi rad/s of rolling: brush mode, whatever the slip.
  TyreRig rig;
  Settle(rig, 0.29f, 0.5f, -1.0, 0.0, 200);  // locked
  const Wheel& w = rig.wheel;
  EXPECT_EQ(w.Friction, 0.95f);
  EXPECT_NEAR(Length(rig.TreadForce()), w.GripLimit, 1e-3f * w.GripLimit);
  EXPECT_EQ(w.SlipShown, 2.0f * w.PeakSlip);
  // Gently pushed at rest the tread holds without sliding.
  TyreRig stick;
  Settle(stick, 0.29f, 0.0f, 0.0, 0.0, 10);
  stick.velocity = Vec3{0.001f, 0.0f, 0.0f};
  for (int i = 0; i < 20; ++i) stick.SubStep();
  EXPECT_LT(Length(stick.TreadForce()), stick.wheel.GripLimit);
  EXPECT_LT(stick.TreadForce().x, 0.0f);
  EXPECT_EQ(stick.wheel.SlipShown, 0.0f);
  // Deflected past the sidewall less 2 cm the rim carries the load.
  TyreRig rim;
  Settle(rim, 0.2f, 30.0f, 0.2, 0.0, 100);
  EXPECT_EQ(rim.wheel.ContactFactor, 0.0f);
  EXPECT_EQ(rim.wheel.GripFactor, 0.25f);
  EXPECT_EQ(rim.wheel.Friction, 0.95f);  // brush mode
}

TEST(TyreContact, TreadSliceIndexUsesTheFloorModuloOfTheRotation) {
  const float sixteenth = 2.0f * 3.14159265f / 16.0f;
  const struct {
    float rotation;
    int slice;
  } rows[] = {{0.0f, 0},   {sixteenth * 4.0f, 4},  {sixteenth * 15.0f, 15}, {sixteenth * 16.0f, 0},
              {-0.3f, 15}, {-sixteenth * 4.0f, 12}, {-100.0f, ((int)std::floor(-100.0f / sixteenth + 0.5f) % 16 + 16) % 16},
              {100.4f, (int)std::floor(100.4f / sixteenth + 0.5f) % 16}};
  for (const auto& row : rows) EXPECT_EQ(TreadSliceIndex(row.rotation), row.slice) << row.rotation;
  // A quarter turn further on uses the slice four further on.
  for (float start : {-3.0f, 0.1f, 40.0f}) {
    const int a = TreadSliceIndex(start), b = TreadSliceIndex(start + 4.0f * sixteenth);
    EXPECT_EQ((a + 4) % 16, b) << start;
  }
}

TEST(TyreContact, DegenerateCasesStayFinite) {
  struct Case {
    const char* name;
    float hubZ, speed, spin, drive, brake;
    int onGround, flat, simplified, burst;
  };
  const Case cases[] = {
      {"zero load", 0.30325f, 30.0f, 99.0f, 0, 0.1f, 1, 0, 0, 0},
      {"just touching", 0.30324f, 30.0f, 99.0f, 0, 0.1f, 1, 0, 0, 0},
      {"zero speed", 0.29f, 0.0f, 0.0f, 0, 0.1f, 1, 0, 0, 0},
      {"locked", 0.29f, 30.0f, 0.0f, 0, 1e6f, 1, 0, 0, 0},
      {"spinning in place", 0.29f, 0.0f, 300.0f, 2000, 0.1f, 1, 0, 0, 0},
      {"spinning at speed", 0.29f, 20.0f, 400.0f, 2000, 0.1f, 1, 0, 0, 0},
      {"in the air", 0.9f, 20.0f, 60.0f, 500, 0.1f, 0, 0, 0, 0},
      {"above the ground", 0.9f, 20.0f, 60.0f, 500, 0.1f, 1, 0, 0, 0},
      {"lying flat", 0.29f, 5.0f, 10.0f, 0, 0.1f, 1, 1, 0, 0},
      {"on the rim", 0.15f, 30.0f, 40.0f, 0, 0.1f, 1, 0, 0, 0},
      {"burst", 0.27f, 30.0f, 40.0f, 0, 0.1f, 1, 0, 0, 1},
      {"simplified zero speed", 0.29f, 0.0f, 0.0f, 0, 0.1f, 1, 0, 1, 0},
      {"simplified locked", 0.29f, 30.0f, 0.0f, 0, 1e6f, 1, 0, 1, 0},
      {"simplified in the air", 0.9f, 20.0f, 60.0f, 0, 0.1f, 0, 0, 1, 0},
      {"simplified spinning", 0.29f, 0.0f, 300.0f, 2000, 0.1f, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TyreRig rig;
    rig.wheel.Burst = (uint8_t)c.burst;
    rig.Place(c.hubZ, Vec3{0.0f, c.speed, 0.0f}, c.spin);
    rig.driveTorque = c.drive;
    rig.brakeFriction = c.brake;
    rig.onGround = c.onGround;
    if (c.flat) rig.groundNormal = Vec3{1.0f, 0.0f, 0.0f};  // along the spin axis
    for (int i = 0; i < 200; ++i) rig.SubStep(0, c.simplified);
    const Wheel& w = rig.wheel;
    EXPECT_TRUE(Finite(w.Force));
    EXPECT_TRUE(Finite(w.ContactPoint));
    EXPECT_TRUE(Finite(w.LastDisplacement));
    for (float v : {w.Load, w.Torque, w.AngularVelocity, w.Rotation, w.LongDisplacement, w.LatDisplacement,
                    w.GripLimit, w.GripFactor, w.Friction, w.SlipMagnitude, w.SlipShown, w.PeakSlip, w.Pressure,
                    w.Compression, w.CompressionSpeed, w.Deflection, rig.steerTorque})
      EXPECT_TRUE(std::isfinite(v));
    for (const TyreSegment& s : w.Segments)
      for (int l = 0; l < 3; ++l) EXPECT_TRUE(std::isfinite(s.TreadHeat[l]) && std::isfinite(s.SurfaceHeat[l]));
    if (!c.onGround || c.flat || c.hubZ > 0.5f) {
      EXPECT_EQ(w.Touching, 0);
      EXPECT_EQ(w.Load, 0.0f);
    }
  }
}

TEST(TyreContact, TouchedBodyTakesTheReactionAtTheProbeEnd) {
  TyreRig rig;
  RigidBody ground;
  rig.wheel.TreadHit.Hit.TouchedBody = &ground;
  rig.wheel.TreadHit.Hit.End = ToFixed(Vec3{0.77f, 0.0f, 0.0f});
  rig.Place(0.29f, Vec3{0.0f, 30.0f, 0.0f}, 0.0f);
  rig.spin = rig.SpinForSlipRatio(0.1f);
  for (int i = 0; i < 40; ++i) {
    ground.ImpulseSum = Vec3{};
    ground.AngularImpulseSum = Vec3{};
    rig.SubStep();
  }
  // The tread pushes the ground down by its load and backwards while driving.
  EXPECT_NEAR(ground.ImpulseSum.z, -rig.dt * rig.wheel.Load, 1e-6f * rig.wheel.Load);
  EXPECT_LT(ground.ImpulseSum.y, 0.0f);
  const Vec3 arm = MetresBetween(rig.wheel.TreadHit.Hit.End, ground.NextPosition);
  const Vec3 expected = Cross(arm, ground.ImpulseSum);
  EXPECT_NEAR(ground.AngularImpulseSum.x, expected.x, 1e-6f);
  EXPECT_NEAR(ground.AngularImpulseSum.y, expected.y, 1e-6f);
  EXPECT_NEAR(ground.AngularImpulseSum.z, expected.z, 1e-6f);
}
