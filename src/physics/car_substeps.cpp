// The car's sub-step parts: steering, the drive torque split between axles
// and wheels (differentials), each wheel's suspension, brakes and tyre, and
// the drivetrain side of the clutch.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"

// Gear 0 is reverse and gives a negative ratio, 1 is neutral, and forward gears start at 2: gear 2
// reads GearRatio[0] and gear 8 reads GearRatio[6]. From 9 up the ratio is 0, as in neutral.
float Car::RatioOfGear(int gear) const {
  if (gear <= 0) return -ReverseRatio;
  if (gear == 1) return 0.0f;
  const int i = gear - 2;
  return i < 7 ? GearRatio[i] : 0.0f;
}

int Car::DrivenWheelCount() const {
  int n = 0;
  for (int i = 0; i < WheelCount; ++i) n += Wheels[i].Driven ? 1 : 0;
  return n;
}

// The mean over the driven wheels, each weighted by its axle's torque factor. Without driven
// wheels the result is 0 instead of a division by zero.
float Car::DrivenWheelSpeed() const {
  float sum = 0.0f;
  for (int i = 0; i < WheelCount; ++i)
    if (Wheels[i].Driven) sum += Wheels[i].AngularVelocity * AxleTorqueFactor[Wheels[i].AxleIndex ? 1 : 0];
  const int n = DrivenWheelCount();
  return n ? sum / (float)n : 0.0f;
}

// 0x8000 is the centre and the sign flips: with a lock of 36 degrees, input 0 gives +0.628 radians
// and 0xFFFF almost -0.628. Without a setup the lock, and so the angle, is 0.
float Car::SteerAngleFromInput(int steer) const {
  const float lock = Setup ? (float)Setup->Lock : 0.0f;
  return (float)(steer - 0x8000) * (1.0f / 32768.0f) * lock * Pi * (-1.0f / 180.0f);
}

// The radius stays positive for both directions, and TurnDirection tells them apart. Near straight
// ahead the tangent would give a huge radius, so the old one is left in place; StepWheels reads it
// only for directions 1 and 2.
static void SetTurn(Car& car) {
  if (car.SteerAngle > 1e-5f) {
    car.TurnDirection = 1;
    car.TurnRadius = car.Wheelbase / std::tan(car.SteerAngle);
  } else if (car.SteerAngle < -1e-5f) {
    car.TurnDirection = 2;
    car.TurnRadius = car.Wheelbase / std::tan(-car.SteerAngle);
  } else {
    car.TurnDirection = 0;
  }
}

// Type 0 above speed 2 steers by its lean; otherwise a spring and damper pull the angle to
// SteerTarget, with the aligning torque added. Both ways keep the angle within the lock and end in
// SetTurn, so StepWheels finds a matching radius.
void Car::StepSteering(float h) {
  const float lock = (Setup ? (float)Setup->Lock : 0.0f) * Pi / 180.0f;
  if (TypeIndex != 0 || Speed <= 2.0f) {
    if (SteerInertia > 0.0f)
      SteerRate += ((SteerTarget - SteerAngle) * SteerStiffness - (SteerRate - SteerTargetRate) * SteerDamping +
                    AligningTorque) /
                   SteerInertia * h;
    SteerAngle += SteerRate * h;
    if (SteerAngle > lock || SteerAngle < -lock) {
      SteerAngle = SteerAngle > lock ? lock : -lock;
      // The rate is dropped at the stop, or it would go on pressing against the lock after the
      // target had turned back.
      SteerRate = 0.0f;
    }
  } else {
    const Vec3 y{Orientation.m[1], Orientation.m[4], Orientation.m[7]};
    const float r = Dot(y, AngularVelocity);
    // The change of the rate since the last call, so RollRate must be overwritten only after this
    // line. The divisions by Speed below rely on the branch's lower limit of 2.
    const float a = (r - RollRate) / h;
    RollRate = r;
    const float k = 2.5f / std::sqrt(Speed);
    const float lean = Orientation.m[6];
    const float request = lock > 0.0f ? 2.0f * SteerRequest / lock : 0.0f;
    SteerAngle += (lean - k * r - k * k * a * 0.5f - request) * k * 0.01f / Speed;
    SteerAngle = std::clamp(SteerAngle, -lock, lock);
  }
  SetTurn(*this);
}

void Car::SetSteeringDirect() {
  SteerAngle = SteerTarget;
  SteerRate = 0.0f;
  SetTurn(*this);
}

// Torque runs from the clutch through axles and differentials to the wheels, and the rotation that
// the tyres return is then carried back to the clutch. The order matters: StepTyre needs the
// wheel's torque, anti-roll force, suspension geometry and steer angle to be ready. A single step
// leaves the suspension travel alone and gathers no aligning torque.
void Car::StepWheels(float h, int singleStep, float g) {
  AligningTorque = 0.0f;
  const CarSetup* s = Setup;
  // 1. Drive torque to the axles.
  const float t = DrivetrainEfficiency * CarEngine.ClutchTorque * CarEngine.TotalRatio;
  float axleTorque[2] = {0.0f, 0.0f};
  if (Gear != 1 && DriveLayout) {
    if (DriveLayout == 1) {
      axleTorque[0] = t;
    } else if (DriveLayout == 2) {
      axleTorque[1] = t;
    } else {
      axleTorque[0] = t * 0.5f * AxleTorqueFactor[0];
      axleTorque[1] = t * 0.5f * AxleTorqueFactor[1];
      if (s && s->CentreDiff == 1) {
        float mean[2] = {0.0f, 0.0f};
        for (int a = 0; a < 2; ++a)
          if (Axles[a].LeftWheel && Axles[a].RightWheel)
            mean[a] = (Axles[a].LeftWheel->AngularVelocity + Axles[a].RightWheel->AngularVelocity) * 0.5f;
        // Torque moves from the faster axle to the slower: with means of 50 and 60 and a
        // CentreViscous of 10, axle 0 gains 100 and axle 1 loses 100, so the total is unchanged.
        const float d = (mean[1] - mean[0]) * (float)s->CentreViscous;
        axleTorque[0] += d;
        axleTorque[1] -= d;
      }
    }
  }
  // 2. Per axle: anti-roll and the differential.
  for (int a = 0; a < 2; ++a) {
    Axle& axle = Axles[a];
    Wheel* left = axle.LeftWheel;
    Wheel* right = axle.RightWheel;
    // Bit a of DriveLayout marks axle a as driven, so 1 drives axle 0, 2 drives axle 1 and 3
    // drives both.
    const int driven = DriveLayout >> a & 1;
    // A lone wheel takes the whole axle torque and skips the anti-roll and differential, which
    // need a pair.
    if (!left || !right) {
      Wheel* only = left ? left : right;
      if (only) only->Torque = driven ? axleTorque[a] : 0.0f;
      continue;
    }
    const float antiRoll = s ? s->Axles[a].AntiRoll : 0.0f;
    left->AntiRollForce = (right->Compression - left->Compression) * antiRoll;
    right->AntiRollForce = -left->AntiRollForce;
    if (!driven) {
      left->Torque = right->Torque = 0.0f;
      continue;
    }
    const float half = axleTorque[a] * 0.5f;
    const int type = s ? s->Axles[a].Differential : 0;
    if (type == 2) {
      const float d = (right->AngularVelocity - left->AngularVelocity) * (float)s->Axles[a].Viscous;
      left->Torque = half + d;
      right->Torque = half - d;
    } else if (type == 3) {
      // The lock share is positive under power and on the overrun, and always favours the slower
      // wheel. With half at 200 and PowerLock 50 it gets 300 and the faster 100; with half at -200
      // and CoastLock 50 they get -100 and -300.
      const float l = half >= 0.0f ? half * (float)s->Axles[a].PowerLock * 0.01f
                                   : -half * (float)s->Axles[a].CoastLock * 0.01f;
      Wheel* slower = left->AngularVelocity <= right->AngularVelocity ? left : right;
      Wheel* faster = slower == left ? right : left;
      slower->Torque = half + l;
      faster->Torque = half - l;
    } else {
      left->Torque = right->Torque = half;
    }
  }
  // 3. Per wheel.
  float drivenSum = 0.0f;
  const float k = s ? (float)s->ParallelSteer * 0.01f : 1.0f;
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const int a = w.AxleIndex ? 1 : 0;
    const Axle& axle = Axles[a];
    if (!singleStep && w.SuspensionType != 0) {
      w.Compression += h * w.CompressionSpeed;
      if (w.Compression < 0.0f || w.Compression > w.MaxTravel) {
        w.Compression = std::clamp(w.Compression, 0.0f, w.MaxTravel);
        // At either end of the travel the speed is cleared, so that it does not carry on into the
        // stop.
        w.CompressionSpeed = 0.0f;
      }
      w.UpdateSuspensionGeometry(axle);
    }
    if (a == 0) {
      w.Steer = 0.0f;
    } else if (w.Side == 0.0f) {
      w.Steer = SteerAngle;
    } else {
      const float offset = w.Position.x;
      float geometric = 0.0f;
      if (TurnDirection == 1)
        geometric = std::atan(Wheelbase / (TurnRadius + offset));
      else if (TurnDirection == 2)
        geometric = -std::atan(Wheelbase / (TurnRadius - offset));
      // k mixes both wheels parallel (1) with each wheel on its own circle (0). For a wheelbase of
      // 2.5, a radius of 25 and direction 1, offsets of -0.7 and 0.7 give 0.103 and 0.097 radians.
      w.Steer = (1.0f - k) * geometric + k * SteerAngle;
    }
    w.Steer += w.Toe * w.Side;
    float brake = w.BrakeTorque * Brake + 0.1f;
    // The handbrake acts on axle 0 only, and needs a setup for its torque.
    if (a == 0 && s) brake += s->MaxBrakeTorque * Handbrake;
    const Vec3 hub = Times(Orientation, w.HubPoint) + StepOffset;
    Vec3 share{};
    if (DefFlags & DefWingDisplay) {
      const float* v = Aero[a].ForceSums + 6;
      share = Vec3{v[0], v[1], v[2]} * 0.5f;
    }
    w.StepTyre(axle, Orientation, hub, brake, singleStep ? nullptr : &AligningTorque, h, 1.0f / h, g, *this, share,
               RemoteCar);
    if (w.Driven) drivenSum += AxleTorqueFactor[a] * w.RotationStep;
  }
  // 4. Aligning torque and locked axles.
  AligningTorqueSum += AligningTorque;
  for (int a = 0; a < 2; ++a) {
    Axle& axle = Axles[a];
    if (!axle.Locked || !axle.LeftWheel || !axle.RightWheel) continue;
    Wheel& l = *axle.LeftWheel;
    Wheel& r = *axle.RightWheel;
    // A locked axle turns as one: both wheels take the mean speed and step, and the right one
    // copies the left one's angle. The angle wraps to the other end of its range, so it stays
    // bounded.
    const float spin = (l.AngularVelocity + r.AngularVelocity) * 0.5f;
    const float step = (l.RotationStep + r.RotationStep) * 0.5f;
    l.AngularVelocity = r.AngularVelocity = spin;
    l.RotationStep = r.RotationStep = step;
    l.Rotation += step;
    if (l.Rotation > PiTimes32)
      l.Rotation -= 2.0f * PiTimes32;
    else if (l.Rotation < -PiTimes32)
      l.Rotation += 2.0f * PiTimes32;
    r.Rotation = l.Rotation;
  }
  // 5-6. The drivetrain side of the clutch; no driven wheels turn nothing.
  const int n = DrivenWheelCount();
  const float share = n ? drivenSum / (float)n : 0.0f;
  DriveshaftSpeed = std::fabs(1.0f / h * FinalDrive * share);
  if (Gear == 1) {
    // In neutral the clutch side follows the crank, so no angle between them builds up.
    CarEngine.ClutchAngle = CarEngine.CrankAngle;
  } else {
    const float dTheta = share * CarEngine.TotalRatio;
    CarEngine.ClutchAngle += dTheta;
    ClutchSideSpeed = dTheta / h;
    // With the clutch more than half engaged in a single step, the wheels set the crank's angle
    // and speed directly; the engine speed is held at 0 when they turn backwards.
    if (singleStep && CarEngine.ClutchEngage > 0.5f) {
      CarEngine.CrankAngle += dTheta;
      CarEngine.Speed = std::max(0.0f, dTheta / h);
    }
  }
}

// The two thresholds stop the flag from flickering: a moving car stops below 0.8 and counts as
// moving again only from 1.2. The result is 1 only when the flag changed.
int Car::UpdateStoppedFlag() {
  const float threshold = Stopped ? 1.2f : 0.8f;
  const uint8_t below = Speed < threshold ? 1 : 0;
  if (below == Stopped) return 0;
  Stopped = below;
  if (below) StoppedStep = StepCount;
  return 1;
}

void Car::SetPosition(const FixedVec& pos) { Position = NextPosition = pos; }
