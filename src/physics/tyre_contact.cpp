// The tyre contact model of one wheel: load from the tyre's deflection and
// pressure, friction from a brush model at low speed and from the friction
// curves of the combined slip at speed, the outer edge against walls, the
// suspension force, soft-surface drag, heating, wear and dirt, and the spin.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "physics/axle.h"
#include "input/force_curves.h"
#include "physics/lane_values.h"
#include "physics/physics_list.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"
#include "physics/vec3_ops.h"
#include "physics/wheel.h"

namespace {

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Grip of a lane at temperature t against the compound's optimum to (K).
inline float TemperatureFactor(float t, float to) {
  const float x = (t - to) * (1.0f / 60.0f);
  return 0.5f + 0.5f / (1.0f + x * x);
}

// Displacements that decay towards zero are held at zero below 1e-30 m, so
// that straight rolling never computes with subnormal numbers.
inline float Settled(float x) { return std::fabs(x) < 1e-30f ? 0.0f : x; }

// The columns of a matrix, gathered once for the turns by it.
struct MatrixColumns {
  LaneValues x, y, z;
};
// Three loads of four entries (0-3, 4-7, 5-8) give the nine; the spare element
// of each column is another entry, which no result reads.
inline MatrixColumns ColumnsOf(const Matrix3& m) {
  LaneValues r0, r1, r2;
  std::memcpy(&r0, m.m, sizeof r0);
  std::memcpy(&r1, m.m + 4, sizeof r1);
  std::memcpy(&r2, m.m + 5, sizeof r2);
  return MatrixColumns{__builtin_shufflevector(r0, r1, 0, 3, 6, 6), __builtin_shufflevector(r0, r1, 1, 4, 7, 7),
                       __builtin_shufflevector(r0, r2, 2, 4, 7, 7)};
}

// The columns of a x b (Matrix3's Multiply).
inline MatrixColumns ColumnsOfProduct(const Matrix3& a, const Matrix3& b) {
  Matrix3 r;
  a.Multiply(b, r);
  return ColumnsOf(r);
}

// m x v in single precision (the tyre model's own products): each row's sum
// m[i][0] v.x + m[i][1] v.y + m[i][2] v.z in that order, three rows at once.
inline LaneValues TurnLanes(const MatrixColumns& m, const Vec3& v) {
  return m.x * Splat(v.x) + m.y * Splat(v.y) + m.z * Splat(v.z);
}

// A touched body takes the reaction of force f over dt at the probe's end.
inline void PushTouchedBody(RigidBody* body, const WheelHit& hit, const Vec3& f, float dt) {
  if (!body) return;
  const Vec3 impulse = f * -dt;
  body->ImpulseSum += impulse;
  body->AngularImpulseSum += Cross(MetresBetween(hit.End, body->NextPosition), impulse);
}

inline bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Steps 1-2: the tyre's pressure from its air, and the tread's stiffness,
// worked out again only when one of their inputs changed.
inline const TyreStepConstants& PressureConstants(Wheel& wheel, const Axle& axle) {
  TyreStepConstants& c = wheel.StepConstants;
  if (c.PressureValid && c.Burst == wheel.Burst && SameBits(c.AirHeat, wheel.AirHeat) &&
      SameBits(c.AirMass, wheel.AirMass) && SameBits(c.SetPressure, wheel.SetPressure) &&
      SameBits(c.StiffnessFactor, axle.StiffnessFactor) && SameBits(c.Radius, axle.Radius))
    return c;
  float pressure;
  if (!wheel.Burst) {
    const float airT = wheel.AirMass > 0.0f ? wheel.AirHeat / AirCapacity(wheel) : Kelvin20;
    pressure = airT / Kelvin20 * (AtmospherePascals + wheel.SetPressure) - AtmospherePascals;
  } else {
    pressure = 0.1f * wheel.SetPressure;
  }
  const float k = axle.StiffnessFactor * pressure * 0.9f;
  const float ik = 1.0f / k;
  c.AirHeat = wheel.AirHeat;
  c.AirMass = wheel.AirMass;
  c.SetPressure = wheel.SetPressure;
  c.StiffnessFactor = axle.StiffnessFactor;
  c.Radius = axle.Radius;
  c.Burst = wheel.Burst;
  c.PressureValid = 1;
  c.Pressure = pressure;
  c.Stiffness = k;
  c.InvStiffness = ik;
  c.InvTwoKR = 0.5f * ik / axle.Radius;
  return c;
}

// The dirt rates per unit of lane area.
inline const TyreStepConstants& LaneConstants(Wheel& wheel, const Axle& axle) {
  TyreStepConstants& c = wheel.StepConstants;
  if (!c.LaneValid || !SameBits(c.LaneArea, axle.LaneArea)) {
    c.LaneArea = axle.LaneArea;
    c.LaneValid = 1;
    c.WipeRate = 6e-08f / axle.LaneArea;
    c.ShedRate = 1e-06f / axle.LaneArea;
    c.PickRate = 4e-06f / axle.LaneArea;
  }
  return c;
}

// dt / Inertia of step 17.
inline const TyreStepConstants& SpinConstants(Wheel& wheel, float dt) {
  TyreStepConstants& c = wheel.StepConstants;
  if (!c.SpinValid || !SameBits(c.Dt, dt) || !SameBits(c.Inertia, wheel.Inertia)) {
    c.Dt = dt;
    c.Inertia = wheel.Inertia;
    c.SpinValid = 1;
    c.SpinGain = dt / wheel.Inertia;
  }
  return c;
}

// The turn of the wheel by its steering angle about its kingpin axis.
inline const TyreStepConstants& SteerConstants(Wheel& wheel) {
  TyreStepConstants& c = wheel.StepConstants;
  if (!c.SteerValid || !SameBits(c.Steer, wheel.Steer) || !SameBits(c.Kingpin.x, wheel.KingpinAxis.x) ||
      !SameBits(c.Kingpin.y, wheel.KingpinAxis.y) || !SameBits(c.Kingpin.z, wheel.KingpinAxis.z)) {
    c.Steer = wheel.Steer;
    c.Kingpin = wheel.KingpinAxis;
    c.SteerValid = 1;
    c.SteerTurn.SetAxisAngle(wheel.KingpinAxis, wheel.Steer);
  }
  return c;
}

// Scales v to length limit when it is longer; 1 when it was scaled.
inline int LimitLength(Vec3& v, float limit) {
  const float l = Length(v);
  if (l > limit) {
    v = v * (limit / l);
    return 1;
  }
  return 0;
}

// The simplified model's tread contact: the suspension follows the
// penetration p of the crown point c along the ground normal n directly.
[[gnu::noinline]] void SimplifiedPenetration(Wheel& wl, const Axle& axle, float p, const Vec3& c, const Vec3& n,
                                             float invDt, float gravity) {
  if (wl.Burst) p -= axle.Radius - axle.RimRadius - 0.02f;
  wl.Compression = std::min(wl.Compression + p, wl.MaxTravel);
  if (wl.Compression > 0.0f) {
    wl.CompressionSpeed = wl.Touching ? Clamp(p * invDt, -16.0f, 16.0f) * 0.333f : 0.0f;
    wl.UpdateSuspensionGeometry(axle);
    wl.ContactWidth = axle.TyreWidth;
    wl.ContactPoint = c + n * p;
    wl.Load = wl.SpringRate * wl.Compression - gravity * wl.Mass;
    wl.Deflection = 0.0f;
  }
}

// The simplified model's grip: the mean of the three lanes' temperature
// factors, and the contact factor.
[[gnu::noinline]] float SimplifiedGrip(Wheel& wl, const TyreSegment& slice, const Axle& axle, float to, float g0,
                                       float pressure) {
  float sum = 0.0f;
  for (int l = 0; l < 3; ++l) {
    const float laneT = slice.TreadHeat[l] / TreadCapacity(slice.Depth[l], axle);
    sum += TemperatureFactor(laneT, to) * wl.TreadHit.SubFactor;
  }
  const float grip = g0 * 0.333f * sum;
  wl.GripFactor = grip * 960000.06f / (pressure + 700000.0f);
  wl.ContactFactor = wl.Burst ? 0.0f : wl.ContactWidth;
  return grip;
}

// The outer edge at e against the wall or kerb of the edge probe; 0 (and
// nothing changed) when the edge does not reach into it.
[[gnu::noinline]] int PushOuterEdge(Wheel& wl, const RigidBody& car, Vec3 e, float invDt, float dt) {
  const Vec3 en = wl.EdgeHit.SubNormal;
  const float pe = Dot(wl.EdgeHit.SubContact - e, en);
  if (!(pe > 0.0f)) return 0;
  e += en * pe;
  float h = car.Stiffness, fd = car.Damping;
  if (const RigidBody* other = wl.EdgeHit.Hit.TouchedBody) {
    h = std::min(h, other->Stiffness);
    fd = std::min(fd, other->Damping);
  }
  Vec3 v = (wl.EdgeAnchor - e) * h;
  const float de = Clamp((pe - wl.EdgeDepth) * invDt, -4.0f, 4.0f);
  wl.EdgeDepth = pe;
  const float fnEdge = h * pe + de * fd;
  const float fm = wl.EdgeHit.SubFactor * car.Friction * fnEdge;
  if (fm * fm >= 0.0001f) {
    if (LimitLength(v, fm)) wl.EdgeAnchor = e + v * (1.0f / h);
  } else {
    v = Vec3{};
    wl.EdgeAnchor = e;
  }
  const Vec3 fe = en * fnEdge + v;
  PushTouchedBody(wl.EdgeHit.Hit.TouchedBody, wl.EdgeHit.Hit, fe, dt);
  wl.Force += fe;
  wl.RimTouching = 1;
  return 1;
}

// The suspension set by a force ftr along the travel beyond its limit.
[[gnu::noinline]] void SetSuspension(Wheel& wl, float ftr, float r, float dt) {
  const float over = ftr / wl.SuspensionLimit - 1.0f;
  wl.Deformation[0] += over * over * wl.SuspensionWeakness * r * dt;
  if (wl.Deformation[0] > 0.03f * r) {
    wl.Deformation[0] = 0.03f * r;
    wl.BreakSuspension();
  } else {
    wl.DamageState[DamageSuspension] = 2;
  }
}

// Toe and arm damage from a side force fl beyond its limit.
[[gnu::noinline]] void BendBySideForce(Wheel& wl, const Axle& axle, const Matrix3& bodyAxes, float fl, float dt) {
  const float over = fl / wl.SideLimit - 1.0f;
  const float kd = over * over;
  float sl = 1.0f, su = 0.0f;
  if (wl.RimTouching && wl.DamageState[DamageToe] != 3) {
    const Vec3 ne = wl.EdgeHit.Hit.HitNormal;
    const Vec3 forward{bodyAxes.m[1], bodyAxes.m[4], bodyAxes.m[7]};
    const Vec3 up{bodyAxes.m[2], bodyAxes.m[5], bodyAxes.m[8]};
    wl.Toe -= Dot(ne, forward) * (Pi / 3.0f) * kd * dt;
    if (wl.Toe < -PiOver8 || wl.Toe > PiOver8) {
      wl.Toe = Clamp(wl.Toe, -PiOver8, PiOver8);
      wl.DamageState[DamageToe] = 3;
    } else {
      wl.DamageState[DamageToe] = 2;
    }
    if (wl.SuspensionType == 4) {
      su = (1.0f - Dot(ne, up)) * 0.5f;
      sl = 1.0f - su;
    }
  }
  auto shorten = [&](int state, int index, float share, float length) {
    if (share <= 0.0f || wl.DamageState[state] == 3) return;
    wl.Deformation[index] += kd * wl.ArmWeakness * share * length * dt;
    if (wl.Deformation[index] > 0.333f * length) {
      wl.Deformation[index] = 0.333f * length;
      wl.DamageState[state] = 3;
    } else {
      wl.DamageState[state] = 2;
    }
  };
  if (wl.SuspensionType == 3 || wl.SuspensionType == 4) shorten(DamageLowerArm, 2, sl, axle.LowerArmLength);
  if (wl.SuspensionType == 4) shorten(DamageUpperArm, 1, su, axle.UpperArmLength);
}

}  // namespace

void Wheel::StepTyre(const Axle& axle, const Matrix3& bodyAxes, const Vec3& hub, float brakeFriction,
                     float* steerTorque, float dt, float invDt, float gravity, const RigidBody& car,
                     Vec3& wheelForce, int singleSegment) {
  const int full = steerTorque != nullptr;
  const int heating = full && !CatchingUp;
  const float r = axle.Radius, w = axle.TyreWidth, hw = w * 0.5f;
  const float sh = r - axle.RimRadius, d0 = 0.03f * r;
  const TyreSurface& surface = SurfaceOfKind(SurfaceKind);
  const int loose = surface.Loose ? 1 : 0;
  const TyreCompound& cp = CompoundOfType(axle.TyreType);

  // 1-2. Pressure from the air temperature, and the tread's stiffness.
  const TyreStepConstants& pc = PressureConstants(*this, axle);
  const float pressure = Pressure = pc.Pressure;
  const float k = pc.Stiffness;
  const float ik = pc.InvStiffness;
  const float inv2kr = pc.InvTwoKR;

  // 3-6. Wheel axes, weight, bottom point and the spin axis leant by the
  // sideways tread displacement.
  const MatrixColumns body = ColumnsOf(bodyAxes);
  MatrixColumns wm = body;  // a turn by 0 is the identity
  if (Steer != 0.0f) wm = ColumnsOfProduct(bodyAxes, SteerConstants(*this).SteerTurn);
  const LaneValues c0 = ToLanes(hub) + TurnLanes(wm, ContactOffset);
  const float lean = LatDisplacement / (2.0f * r);
  const float upright = std::sqrt(std::max(0.0f, 1.0f - lean * lean));
  const LaneValues av =
      TurnLanes(wm, Vec3{upright * SpinAxis.x - lean * SpinAxis.z, 0.0f, lean * SpinAxis.x + upright * SpinAxis.z});
  const Vec3 a = ToVec3(av);
  wheelForce.z += gravity * Mass;
  const Vec3 f0 = wheelForce;

  // 7-8. Load and contact start from nothing; the slice of tread at the ground and the grip its dirt leaves.
  Load = 0.0f;
  ContactWidth = 0.0f;
  SlipShown = 0.0f;
  TyreSegment& slice = Segments[singleSegment ? 0 : TreadSliceIndex(Rotation)];
  const float g0 = loose ? 1.0f : 1.0f - slice.Dirt;

  // 9. Penetration of the tread's crown into the ground.
  const LaneValues n = ToLanes(TreadHit.SubNormal);
  LaneValues rd = Splat(0.0f), lat = Splat(0.0f), c = c0;
  float cc = 0.0f;
  if (OnGround) {
    const LaneValues cr = Cross(n, av);
    const float crl = std::sqrt(Dot(cr, cr));
    // Spin axis along the ground normal: no rolling direction, no contact.
    if (crl > 1e-6f) {
      rd = cr * Splat(1.0f / crl);
      lat = Cross(rd, n);
      cc = Dot(av, n);
      const float sc = std::sqrt(std::max(0.0f, 1.0f - cc * cc));
      LaneValues v = (lat * Splat(-cc) + n * Splat(sc - 1.0f)) * Splat(axle.CrownRadius);
      const float vl = std::fabs(Dot(v, lat));
      if (vl > hw) v = v * Splat(hw / vl);
      if (std::fabs(cc) > 0.866f) v = v * Splat((1.0f - std::fabs(cc)) * 7.4626865f);
      c = c0 + v;
      float p = Dot(ToLanes(TreadHit.SubContact) - c, n) + (slice.Depth[0] + slice.Depth[1] + slice.Depth[2]) / 3.0f -
                d0;
      if (!full) {
        SimplifiedPenetration(*this, axle, p, ToVec3(c), ToVec3(n), invDt, gravity);
      } else if (p > 0.0f) {
        if (Deflection != 0.0f) Load = (p - Deflection) * axle.TyreDamping * invDt;
        Deflection = p;
        ContactWidth = w;
        ContactPoint = ToVec3(c + n * Splat(p));
      }
    }
  }

  float heatAdded = 0.0f;
  if (ContactWidth == 0.0f) {
    // 10. In the air.
    if (!full) {
      Compression = 0.0f;
      CompressionSpeed = 0.0f;
      UpdateSuspensionGeometry(axle);
    }
    LatDisplacement = 0.0f;
    Deflection = 0.0f;
    Force = Vec3{};
    RollDirection = Vec3{};
    LastDisplacement = Vec3{};
    GripFactor = 0.0f;
    GripLimit = 0.0f;
    Friction = 0.0f;
    Touching = 0;
    ContactPoint = ToVec3(c0);
    LastContact = ContactPoint;
  } else {
    // 11. Contact.
    RollDirection = ToVec3(rd);
    CamberCos = cc;
    const float rolled = RotationStep * r;
    const float absRolled = std::fabs(rolled);
    const float dsp = (std::fabs(LatDisplacement) + std::fabs(LongDisplacement)) * 0.4f;
    const float to = cp.Optimum + KelvinOffset;
    const float gripFactorGround = TreadHit.SubFactor;
    float grip = 0.0f, deflectionSum = 1.0f;
    float lanes[3] = {0.0f, 0.0f, 0.0f};
    if (!full) {
      grip = SimplifiedGrip(*this, slice, axle, to, g0, pressure);
    } else {
      lanes[1] = Deflection;
      lanes[0] = std::max(0.0f, hw * cc + (Deflection - 0.02f * w) * 1.6f);
      lanes[2] = std::max(0.0f, (Deflection - 0.02f * w) * 1.6f - hw * cc);
      const LaneValues lv = LoadLanes(lanes, 0.0f);
      const LaneValues depth = LoadSliceLanes(slice, SliceDepth);
      // The lanes' temperatures: heat over capacity (depth x area x rubber).
      LaneValues laneT =
          LoadSliceLanes(slice, SliceTreadHeat) / (depth * Splat(axle.LaneArea) * Splat(RubberHeatPerCubicMetre));
      const int heat = heating && !Burst;
      if (heat) {
        // The heat is in proportion to the lane's depth, as its capacity is:
        // the temperature rise is the same for every depth.
        const float perDepth = cp.HeatFactor * w * absRolled * 260.0f;
        const float rise = perDepth / (axle.LaneArea * RubberHeatPerCubicMetre);
        const LaneValues share = lv + Splat(dsp);
        const LaneValues q = share * depth * Splat(perDepth);
        StoreLanes(slice.TreadHeat, LoadSliceLanes(slice, SliceTreadHeat) + q);
        for (int l = 0; l < 3; ++l) heatAdded += q[l];
        laneT += share * Splat(rise);
      }
      float gripSum = 0.0f;
      deflectionSum = lanes[0] + lanes[1] + lanes[2];
      {
        // Grip of each lane at its temperature against the optimum.
        const LaneValues x = (laneT - Splat(to)) * Splat(1.0f / 60.0f);
        const LaneValues factor = Splat(0.5f) + Splat(0.5f) / (Splat(1.0f) + x * x);
        const LaneValues laneGrip = factor * Splat(gripFactorGround) * lv;
        for (int l = 0; l < 3; ++l) gripSum += laneGrip[l];
      }
      const float mean = deflectionSum / 3.0f;
      float spread = 0.0f;
      for (float lane : lanes) spread += (lane - mean) * (lane - mean);
      const float invSum = 1.0f / deflectionSum;
      spread = std::sqrt(spread * (1.0f / 6.0f)) * (3.0f * invSum);
      grip = gripSum * invSum * (1.0f - 0.25f * spread) * g0;
      if (heat) {
        const float h = absRolled * cp.HeatFactor * 280.0f, k2 = 0.015f * r;
        const float ql = (dsp + lanes[0]) * k2 * h, qr = (dsp + lanes[2]) * k2 * h;
        slice.SidewallHeat[0] += ql;
        slice.SidewallHeat[1] += qr;
        heatAdded += ql + qr;
      }
    }
    for (int l = 0; l < 3; ++l) LaneDeflection[l] = lanes[l];
    if (absRolled > 1e-06f) Torque -= heatAdded / RotationStep;

    const LaneValues d = c - ToLanes(LastContact);
    LastContact = ToVec3(c);
    const float fmax = sh * k * 0.999f;

    // Load.
    float fn;
    if (full) {
      const float sf = axle.TyreStiffness * Deflection;
      // Pressure / (1 + A / p^2), written with one division.
      const float p2 = Deflection * Deflection, crown = 0.001f * axle.CrownRadius * r;
      const float pf = pressure * p2 / (p2 + crown);
      fn = pf * sf;
      Load += fn;
      if (Deflection <= sh - 0.02f) {
        ContactFactor = sf / ContactWidth;
        GripFactor = grip * 960000.06f * (p2 + crown) / (pressure * p2 + 700000.0f * (p2 + crown));
      } else {
        Load += (Deflection - (sh - 0.02f)) * Mass * 50000.0f;
        ContactFactor = 0.0f;
        GripFactor = 0.25f;
      }
    } else {
      fn = Load;
    }
    LaneValues force = n * Splat(Load);
    const float vr = Dot(d, rd);
    const float absVr = std::fabs(vr);
    const float sp = absVr * invDt / r;
    const LaneValues lastDisplacement = ToLanes(LastDisplacement);
    const float pl = Dot(lastDisplacement, rd), pt = Dot(lastDisplacement, lat);
    float slid = 0.0f, f = 0.0f;

    if (sp < TwoPi || ContactFactor == 0.0f) {
      // Static (brush) mode: the tread sticks to the ground up to its limit.
      const float q = absRolled / r;
      LongDisplacement = pl * (1.0f - q) + rolled - Dot(d, rd);
      LatDisplacement = pt * (1.0f - q) - Dot(d, lat);
      const float fl = 2.0f * k * LongDisplacement, ft = k * LatDisplacement;
      Friction = loose ? 1.0f : 0.95f;
      GripLimit = std::min(fmax, Friction * GripFactor * fn);
      f = std::sqrt(fl * fl + ft * ft);
      if (f > GripLimit) {
        SlipShown = 2.0f * PeakSlip;
        const float scale = GripLimit / f;
        LongDisplacement *= scale;
        LatDisplacement *= scale;
        slid = (1.0f - scale) * f * ik;
        f = GripLimit;
      }
    } else {
      // Sliding mode: friction from the curves of the combined slip.
      const ForceCurve& longCurve = LongitudinalCurves[loose];
      const ForceCurve& latCurve = LateralCurves[loose];
      const float ivr = 1.0f / absVr;
      float sl = 2.0f * (rolled - vr) * ivr;
      const float st = -0.1f * cc - Dot(d, lat) * ivr;
      float s = std::sqrt(sl * sl + st * st);
      GripLimit = fn * GripFactor;
      const float peak = std::max(0.001f, std::sqrt(GripLimit * inv2kr) * longCurve.ScaledStart * 0.35f);
      const float invPeak = 1.0f / peak;
      PeakSlip = peak;
      if (!loose) {
        PeakSlipLateral = peak;
        if (s > peak) {
          const float x = s - peak;
          if (x < 3.0f * peak) {
            const float t = x * invPeak * (1.0f / 3.0f);
            sl = sl + (sl * 0.5f - sl) * (3.0f - 2.0f * t) * t * t;
          } else {
            sl = sl * 0.5f;
          }
          s = std::sqrt(sl * sl + st * st);
        }
      } else {
        PeakSlipLateral = 2.0f * peak;
      }
      SlipMagnitude = s;
      slid = absVr * s;
      SlipShown = std::min(s, 2.0f * peak);
      const float u = longCurve.KneeX * s * invPeak;
      // Both curves of a surface have the same step: one division serves both.
      const float tl = u / longCurve.Step;
      const float mb = longCurve.LookupAt(tl);
      const float ma = latCurve.LookupAt(SameBits(latCurve.Step, longCurve.Step) ? tl : u / latCurve.Step);
      const float b = full ? 0.05f : 0.2f;
      if (s >= 0.0001f) {
        const float is = 1.0f / s;
        const float wl = st * is;
        const float mu = mb + (ma - mb) * wl * wl;
        Friction = mu;
        if (u > 0.001f) {
          const float ul = u * longCurve.Samples[0] / longCurve.Step;
          slid *= (ul - mu) / ul;
        }
        f = std::min(fmax, mu * GripLimit);
        LongDisplacement = pl + (f * is * sl * ik * 0.5f - pl) * b;
        LatDisplacement = pt + (f * is * st * ik - pt) * b;
      } else {
        Friction = mb;
        slid = 0.0f;
        LongDisplacement = pl * (1.0f - b);
        LatDisplacement = pt * (1.0f - b);
      }
    }
    LongDisplacement = Settled(LongDisplacement);
    LatDisplacement = Settled(LatDisplacement);
    // Friction work is never negative (the curves may lie above the slope line).
    slid = std::max(0.0f, slid);

    // Wear and dirt.
    if (heating) {
      if (!loose) {
        if (slice.Dirt != 0.0f) {
          slice.Dirt -= LaneConstants(*this, axle).WipeRate * slice.Dirt * GripLimit * absRolled;
          if (slice.Dirt < 0.01f) slice.Dirt = 0.0f;
        }
        if (!Burst) {
          const float heatFactor = cp.HeatFactor, wearRate = cp.WearRate;
          const float minDepth = 0.3f * d0;
          // The friction work of each lane.
          const LaneValues e = LoadLanes(lanes, 0.0f) * Splat(f) * Splat(slid) / Splat(deflectionSum);
          const LaneValues surfaceHeat = LoadSliceLanes(slice, SliceSurfaceHeat);
          StoreLanes(slice.SurfaceHeat, surfaceHeat + e * Splat(heatFactor) * Splat(0.00032f));
          // Clean rubber stays clean (the shedding is in proportion to the dirt).
          float dirt = slice.Dirt;
          if (dirt != 0.0f) {
            const float shedRate = LaneConstants(*this, axle).ShedRate;
            for (int l = 0; l < 3; ++l) {
              dirt -= shedRate * dirt * e[l];
              if (dirt < 0.01f) dirt = 0.0f;
            }
            slice.Dirt = dirt;
          }
          if (!singleSegment) {
            const LaneValues old = LoadSliceLanes(slice, SliceDepth);
            LaneValues depth = old - e * Splat(wearRate);
            for (int l = 0; l < 3; ++l) {
              if (depth[l] < minDepth) {
                depth[l] = minDepth;
                Burst = 1;
              }
            }
            StoreLanes(slice.Depth, depth);
            StoreLanes(slice.TreadHeat, LoadSliceLanes(slice, SliceTreadHeat) * (depth / old));
          }
        }
      } else {
        const float dmax = (float)surface.DirtPercent * 0.01f;
        if (slice.Dirt < dmax)
          slice.Dirt = std::min(0.16f, slice.Dirt + LaneConstants(*this, axle).PickRate * dmax * GripLimit * absRolled);
      }
    }

    // Friction force and the tread's damping.
    const LaneValues dv = rd * Splat(LongDisplacement) + lat * Splat(LatDisplacement);
    LaneValues ft = (rd * Splat(2.0f * LongDisplacement) + lat * Splat(LatDisplacement)) * Splat(k);
    if (full) ft += (dv - lastDisplacement) * Splat(invDt * axle.TyreDamping);
    LastDisplacement = ToVec3(dv);
    force += ft;
    Force = ToVec3(force);
    wheelForce += Force;
    float spinTorque = Dot(ft, rd) * r;
    if (!full && sp < TwoPi) spinTorque *= sp / TwoPi;
    Torque -= spinTorque;
    PushTouchedBody(TreadHit.Hit.TouchedBody, TreadHit.Hit, Force, dt);
    ContactPoint = ToVec3(ToLanes(ContactPoint) + dv);
    Touching = 1;
  }

  // 12. The wheel's outer edge against walls and kerbs.
  {
    const Vec3 e = hub + a * (Side * (hw + axle.HubOffset));
    if (!RimHitPresent || !PushOuterEdge(*this, car, e, invDt, dt)) {
      EdgeDepth = 0.0f;
      RimTouching = 0;
      EdgeAnchor = e;
    }
  }

  // 13. Suspension force, set and side damage.
  const TyreStepConstants& spc = SpinConstants(*this, dt);
  if (SuspensionType != 0) {
    const LaneValues t = TurnLanes(body, TravelDirection);
    const float damping = CompressionSpeed > 0.0f ? BumpDamping : ReboundDamping;
    float ns = Dot(t, ToLanes(wheelForce)) - (damping * CompressionSpeed + SpringRate * Compression - AntiRollForce);
    if ((ns > 0.0f && Compression >= MaxTravel) || (ns <= 0.0f && Compression <= 0.0f)) ns = 0.0f;
    const LaneValues force = ToLanes(Force) - t * Splat(ns);
    Force = ToVec3(force);
    if (full) {
      CompressionSpeed = Clamp(CompressionSpeed + ns / Mass * dt, -16.0f, 16.0f);
      if (DamageState[DamageSuspension] != 3) {
        const float ftr = Dot(t, force);
        if (ftr > SuspensionLimit) SetSuspension(*this, ftr, r, dt);
      }
      if (Side != 0.0f) {
        const float fl = -Side * Dot(av, force);
        if (fl > SideLimit) BendBySideForce(*this, axle, bodyAxes, fl, dt);
      }
    }
  }

  // 14-15. Weight and aerodynamic share; drag of soft surfaces.
  Force += f0;
  if (!Touching || surface.Drag == 0.0f) {
    Anchor = LastContact;
  } else {
    Vec3 vd = (Anchor - LastContact) * k;
    const float fm = Load * surface.Drag;
    if (fm * fm >= 0.0001f) {
      if (LimitLength(vd, fm)) Anchor = LastContact + vd * ik;
      Force += vd;
    } else {
      Anchor = LastContact;
    }
  }

  // 16. Aligning torque of the front wheels about their steering axes.
  if (steerTorque && AxleIndex == 1)
    *steerTorque += Dot(Cross(ToLanes(ContactPoint) - ToLanes(hub), ToLanes(Force)), TurnLanes(body, KingpinAxis));

  // 17. Spin against the brakes and bearings.
  const float ai = spc.SpinGain;
  float spin = AngularVelocity + ai * Torque;
  const float brake = ai * brakeFriction;
  if (std::fabs(spin) > brake)
    spin -= spin > 0.0f ? brake : -brake;
  else
    spin = 0.0f;
  AngularVelocity = spin;
  RotationStep = dt * spin;
  if (!axle.Locked) {
    Rotation += RotationStep;
    if (Rotation > PiTimes32)
      Rotation -= 2.0f * PiTimes32;
    else if (Rotation < -PiTimes32)
      Rotation += 2.0f * PiTimes32;
  }
}
