// One physics step of a car: controls, aerodynamics, twenty sub-steps (one
// for a far remote car) of steering, engine, rotation, wheels and contact
// forces, then fuel, impacts, tyre heat and the step's summaries.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "physics/car_step_tail.h"
#include "physics/physics_list.h"
#include "physics/vec3_ops.h"
#include "race/car_progress.h"
#include "race/race.h"
#include "world/world.h"

namespace {

Vec3 Column(const Matrix3& m, int c) { return Vec3{m.m[c], m.m[3 + c], m.m[6 + c]}; }

Vec3 Normalised(const Vec3& v) {
  const float l = Length(v);
  return l > 0.0f ? v * (1.0f / l) : v;
}

void BlendProbe(WheelProbe& p, float a, float b) {
  p.SubContact = p.PreviousContact * a + p.CurrentContact * b;
  p.SubNormal = p.PreviousNormal * a + p.CurrentNormal * b;
  p.SubFactor = p.PreviousFactor * a + p.CurrentFactor * b;
}

void TakeCurrent(WheelProbe& p) {
  p.SubContact = p.CurrentContact;
  p.SubNormal = p.CurrentNormal;
  p.SubFactor = p.CurrentFactor;
}

// Aero, wheel and body-point forces and the sprung weight at its centre;
// the body's velocity and angular momentum move on by h.
void IntegrateForces(Car& car, float h, float weight) {
  // The sums are kept in locals and stored once.
  Vec3 force = car.AeroForce, torque = car.TorqueSum;
  const Vec3 offset = car.StepOffset;
  for (int i = 0; i < car.WheelCount; ++i) {
    const Wheel& w = car.Wheels[i];
    force += w.Force;
    torque += Cross(w.ContactPoint - offset, w.Force);
  }
  for (int i = 0; i < car.PointCount; ++i) {
    const ContactPoint& p = car.Points[i];
    if (p.Phase == 0) continue;
    force += p.Force;
    torque += Cross(p.Anchor - offset, p.Force);
  }
  const Vec3 down{0.0f, 0.0f, weight};
  force += down;
  torque += Cross(Times(car.Orientation, car.SprungCentre), down);
  car.ForceSum = force;
  car.TorqueSum = torque;
  car.Velocity += car.ForceSum * (h / car.Mass);
  car.AngularMomentum += (car.TorqueSum - Cross(Times(car.Orientation, car.CentreOfMass), car.ForceSum)) * h;
}

}  // namespace

void Car::Step(float dt, float g) {
  Engine& e = CarEngine;
  // 1, 3. Timers and lamps.
  if (SplitTimer > 0) SplitTimer -= 10;
  // 2. A remote car without states, or out of the world, only coasts.
  if (RemoteCar && StepRemoteOutside(dt)) return;
  // Indicators: on for 500 ms, off for 500 ms. The limiter lamp of the
  // single-seater: off for 200 ms, on for 100 ms. Each keeps its own timer,
  // so the two never disturb each other whatever their phases.
  if (IndicatorFlags) {
    BlinkTimer += 10;
    if (BlinkTimer >= 1000) {
      SetLampState(3, IndicatorFlags & 1);
      SetLampState(4, IndicatorFlags >> 1 & 1);
      BlinkTimer = 0;
    } else if (BlinkTimer == 500) {
      SetLampState(3, 0);
      SetLampState(4, 0);
    }
  }
  if (TypeIndex == 10) {
    if (PitLimiter) {
      LimiterTimer += 10;
      if (LimiterTimer >= 300) SetLampState(0, 0), LimiterTimer = 0;
      else if (LimiterTimer == 200) SetLampState(0, 1);
    } else if (LimiterTimer) {
      LimiterTimer = 0;
      SetLampState(0, 0);
    }
  }
  // 4. The drive ratio of the gear, and whether the car has come to a stop.
  e.TotalRatio = RatioOfGear(Gear) * FinalDrive;
  const int stoppedChanged = UpdateStoppedFlag();
  // 5. Race side: stop packets, reports, pit lane and pit stops.
  if (!RemoteCar && CurrentWorld) StepRaceSide(stoppedChanged, dt);
  // 6-7. Controls and steering request.
  const float c = StepControls(dt);
  PreviousSteerRequest = SteerRequest;
  SteerRequest = SteerAngleFromInput(Inputs.Values[CarInputs::Steer]);
  // 8. Aerodynamics.
  ComputeAero();
  // 9. The engine stops when the tank is dry; a gear change is counted for its sound.
  if (e.Running && Fuel <= 0.0f) e.Stop();
  if (Gear != LastShiftGear) {
    if (Gear != 1 && SoundOn) ++ShiftSoundCount;
    LastShiftGear = Gear;
  }
  // 10. Traction control decides for this step, and the ratio of a gear it may have changed.
  TcFactor = 1.0f;
  DecideTractionControl();
  e.TotalRatio = RatioOfGear(Gear) * FinalDrive;

  // The sprung mass and its centre (wheels carry their own weight).
  float wheelMass = 0.0f;
  Vec3 wheelMoment{};
  for (int i = 0; i < WheelCount; ++i) {
    wheelMass += Wheels[i].Mass;
    wheelMoment += Wheels[i].HubPoint * Wheels[i].Mass;
  }
  const float sprung = std::max(Mass - wheelMass, Mass * 0.1f);
  SprungCentre = (CentreOfMass * Mass - wheelMoment) * (1.0f / sprung);

  float fuelUse = 0.0f;
  if (!SingleStep) {
    // 11. Twenty sub-steps.
    const float h = dt * 0.05f;
    SteerTargetRate = (SteerRequest - PreviousSteerRequest) * 0.05f / h;
    SteerTarget = PreviousSteerRequest;
    const float steerStep = (SteerRequest - PreviousSteerRequest) * 0.05f;
    const Vec3 engineAxis = Times(Orientation, EngineSpinAxis);
    AligningTorqueSum = 0.0f;
    const float clutchStep = std::clamp(c - e.ClutchEngage, -0.2f, 0.2f) * 0.05f;
    for (int k = 0; k < 20; ++k) {
      e.ClutchEngage = std::clamp(e.ClutchEngage + clutchStep, 0.0f, 1.0f);
      SteerTarget += steerStep;
      StepSteering(h);
      ApplyTractionControl(0);
      e.ComputeClutchTorque();
      float power = 0.0f, torque = 0.0f;
      const float n = e.Step(h, &power, &torque);
      TorqueSum = engineAxis * n;
      fuelUse += h * 1.75f * power * 3.3333333e-08f;
      TorqueSum += AeroTorque;
      if (TypeIndex == 0 && Speed < 4.0f) {
        const Vec3 X = Column(Orientation, 0), Y = Column(Orientation, 1);
        if (std::fabs(X.z) < 0.5f)
          TorqueSum += Y * ((1.0f - Speed * 0.25f) * (2500.0f * X.z - 500.0f * Dot(Y, AngularVelocity)));
      }
      IntegrateRotation(h, AngularVelocity);
      const float a = (float)(20 - k) / 20.0f, b = (float)k / 20.0f;
      for (int i = 0; i < WheelCount; ++i) {
        if (Wheels[i].OnGround) BlendProbe(Wheels[i].TreadHit, a, b);
        if (Wheels[i].RimHitPresent) BlendProbe(Wheels[i].EdgeHit, a, b);
      }
      BlendSubContacts(a, b);
      StepWheels(h, 0, g);
      SolveContacts(h, k == 19);
      IntegrateForces(*this, h, g * sprung);
      SmoothForce = ForceSum * 0.02f + SmoothForce * 0.98f;
      SmoothAngularVelocity = AngularVelocity * 0.02f + SmoothAngularVelocity * 0.98f;
    }
    e.ManifoldShown = std::max(0.0f, 0.95f * e.ManifoldShown + 0.05f * e.Manifold);
    AligningTorqueSum *= 0.05f;
  } else {
    // 12. One step of dt.
    e.ClutchEngage = c;
    SteerTargetRate = (SteerRequest - PreviousSteerRequest) / dt;
    SteerTarget = SteerRequest;
    SetSteeringDirect();
    TorqueSum = AeroTorque;
    ApplyTractionControl(1);
    e.ComputeClutchTorque();
    float power = 0.0f, torque = 0.0f;
    if (Gear == 1 || e.ClutchEngage <= 0.5f) {
      e.Step(dt, &power, &torque);
      e.ClutchAngle = e.CrankAngle;
    } else {
      e.StepLocked(dt, &power);
    }
    fuelUse += dt * 1.75f * power * 3.3333333e-08f;
    IntegrateRotation(dt, AngularVelocity);
    for (int i = 0; i < WheelCount; ++i) {
      TakeCurrent(Wheels[i].TreadHit);
      TakeCurrent(Wheels[i].EdgeHit);
    }
    for (int i = 0; i < PointCount; ++i) {
      ContactPoint& p = Points[i];
      p.SubContact = p.CurrentContact, p.SubNormal = p.CurrentNormal, p.SubFactor = p.CurrentFactor;
    }
    StepWheels(dt, 1, g);
    SolveContacts(dt);
    IntegrateForces(*this, dt, g * sprung);
    SmoothForce = ForceSum * 0.1f + SmoothForce * 0.9f;
    SmoothAngularVelocity = AngularVelocity * 0.1f + SmoothAngularVelocity * 0.9f;
    e.ManifoldShown = std::max(0.0f, e.Manifold);
  }
  if (!SingleStep && !RemoteCar) {
    // Impacts of the body points.
    int stored = 0;
    const float halfBase = Wheelbase * 0.5f;
    for (int i = 0; i < PointCount && halfBase > 0.0f; ++i) {
      ContactPoint& p = Points[i];
      if (p.Phase != 2) continue;
      p.Phase = 3;
      if (!(Dot(p.Force, p.SubNormal) > Mass * 9.81f)) continue;
      float d = std::clamp(p.Depth, 0.0f, halfBase);
      if (RigidBody* other = p.Hit.TouchedBody) d *= other->Stiffness / (Stiffness + other->Stiffness);
      // The dents of a point together move it at most 0.12 of its undamaged
      // distance from the centre.
      const Vec3 rest = i < RestContactCount ? RestContacts[i] : p.Local;
      const float excess = Length(p.Local - rest) + d - 0.12f * Length(rest - CentreOfMass);
      if (excess > 0.0f) d = std::clamp(d - excess, 0.0f, halfBase);
      const int strength = (int)std::lround(d * 255.0f / halfBase);
      if (strength == 0 || i > 255) continue;  // an impact names its point in a byte
      Vec3 n;
      Orientation.TransposeTimesVec(p.SubNormal, n);
      // A full list takes the impact in place of a weaker one.
      const CarImpact impact{(uint8_t)i, (uint8_t)std::min(strength, 255), CarImpact::PackDirection(n)};
      if (!AddImpact(impact)) continue;
      stored = 1;
      QueueImpactPacket(*this, impact);
    }
    if (stored) ApplyDents();
  }
  Fuel = std::max(0.0f, Fuel - fuelUse);
  FuelUsed = StepFuel = fuelUse;
  // 13. Traction control's throttle cut, then the motion is applied.
  if (TcActive) {
    if (HasTractionControl & 2)
      e.Throttle = TcThrottle;
    else if (TcFactor != 1.0f)
      TcFactor = 2.0f;
  }
  ApplyMotion();
  if (CatchingUp) return;
  // 14. Tyre heat, skid marks and smoke.
  if (!PreviewFlag) {
    const float cooling = std::sqrt(Airspeed + 1.0f);
    for (int i = 0; i < WheelCount; ++i) Wheels[i].StepTemperatures(Axles[Wheels[i].AxleIndex ? 1 : 0], dt, cooling, RemoteCar);
    StepTyreEffects();
  }
  // 15. Speed and the smoothed acceleration.
  Speed = Length(Velocity);
  Acceleration = 0.94f * Acceleration + 0.06f / Mass * Length(ForceSum);
  // 16. Race flags.
  StepFlags();
  // 17. Orthonormal axes again.
  {
    const Vec3 X0 = Column(Orientation, 0);
    const Vec3 Y = Normalised(Column(Orientation, 1));
    const Vec3 Z = Normalised(Cross(X0, Y));
    const Vec3 X = Cross(Y, Z);
    Orientation = Matrix3{{X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z}};
  }
  // 18. Out of bounds: back onto the path, or removed without one.
  if (Position.z < -0x140000 || Position.z > 0x500000 || Speed > 200.0f || !(Speed == Speed)) ReturnOutOfBoundsCar(*this);
  // 19. Wheel damage noted; online, the car's condition sent now and then.
  QueuePeriodicCondition(*this);
  // 20. G forces along the car's axes.
  const float weight = Mass * 9.81f;
  for (int a = 0; a < 3; ++a) GForce[a] = Dot(Column(Orientation, a), SmoothForce) / weight;
  // 21. Progress along the path, the ground rule of a hot lap, the speedometer.
  UpdateCarProgress(*this, dt);
  if (CurrentRace && CurrentRace->HotLapMode && CountWheelsOffPath(this) == 0) CurrentRace->InvalidateHotLap(0);
  if (!SingleStep) SmoothWheelLoad(*this);
}
