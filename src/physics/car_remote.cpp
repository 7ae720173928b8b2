// A remote car driven by received states: applying a state, catching the
// car up to the present, and coasting while states are late.
#include "physics/car_remote.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "physics/physics_list.h"
#include "physics/vec3_ops.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "world/world.h"

namespace {

int Never() { return 0; }
const Car* NoCar() { return nullptr; }
int NotNear(const Car&) { return 0; }

int Get16(const uint8_t* p) { return PosGet16(p); }
int GetI16(const uint8_t* p) { return PosGetI16(p); }
uint32_t Get32(const uint8_t* p) { return PosGet32(p); }
float GetFloat(const uint8_t* p) { return PosGetFloat(p); }
// Each component is a signed 16-bit share of one: 32767 gives 1.0.
Vec3 GetAxis(const uint8_t* p) {
  return Vec3{GetI16(p) / 32767.0f, GetI16(p + 2) / 32767.0f, GetI16(p + 4) / 32767.0f};
}
Vec3 Normalised(const Vec3& v) {
  const float l = Length(v);
  // A zero vector comes back unchanged instead of being divided by zero.
  return l > 0.0f ? v * (1.0f / l) : v;
}
float Gravity() { return CurrentWorld ? CurrentWorld->Gravity : -9.81f; }

// Distance between the bodies' surfaces, metres.
float Gap(const Car& a, const Car& b) { return FixedDistanceMetres(a.Position, b.Position) - a.Radius - b.Radius; }

// With the speed-up option a remote car takes part in the world only where
// someone may see or touch it.
int TakesPart(Car& car, int isViewed) {
  if (RemoteSession.ReplayPlaying() || !Config::MPSpeedupOpt) return 1;
  // Reading the flag also clears it, so the car must be seen again before the next record to count
  // as seen.
  const int seen = car.SeenFlag;
  car.SeenFlag = 0;
  if (seen || isViewed || RemoteSession.OutsideView()) return 1;
  if (!CurrentRace) return 0;
  for (int i = 0; i < CurrentRace->SlotCount && i < Race::MaxSlots; ++i) {
    const Car* slotCar = CarInSlot(*CurrentRace, i);
    if (!slotCar || slotCar == &car) continue;
    const Car& other = *slotCar;
    if (other.RemoteCar) continue;
    const float gap = Gap(car, other);
    // Counts local cars within 4 metres, or within 60 when the gap is less than both cars could
    // cover in one second: at 30 and 25 m/s that is under 55 metres.
    if (gap < 4.0f || (gap < 60.0f && gap < car.Speed + other.Speed)) return 1;
  }
  return 0;
}

// Gives 1 when the viewed car is another one and is 120 metres or more away on the ground plane,
// or when NearCar denies that this car is near.
int SingleStepWanted(const Car& car) {
  if (RemoteSession.ReplayPlaying() || RemoteSession.FreeViewActive()) return 0;
  const Car* viewed = RemoteSession.ViewedCar();
  if (!viewed || viewed == &car) return 0;
  const float dx = FixedToFloatValue(WrapSub(viewed->Position.x, car.Position.x));
  const float dy = FixedToFloatValue(WrapSub(viewed->Position.y, car.Position.y));
  return dx * dx + dy * dy < 14400.0f && RemoteSession.NearCar(car) ? 0 : 1;
}

// Straight-line motion without forces or collisions; 65536 units make a metre. NextPosition is
// kept equal so that no step is left half done.
void MoveOn(Car& car, float seconds) {
  const float k = seconds * 65536.0f;
  car.Position.x = WrapAdd(car.Position.x, (int32_t)std::lround(car.Velocity.x * k));
  car.Position.y = WrapAdd(car.Position.y, (int32_t)std::lround(car.Velocity.y * k));
  car.Position.z = WrapAdd(car.Position.z, (int32_t)std::lround(car.Velocity.z * k));
  car.NextPosition = car.Position;
}

}  // namespace

// These defaults answer no to every question and name no viewed car, so the callers need no null
// test. With them SingleStepWanted gives 0.
RemoteSessionLink RemoteSession{Never, Never, Never, NoCar, NotNear};

// One 0.01 s step on the last known velocity. After more than 150 steps, 1.5 s, without a record
// the car leaves the world and stands still.
void Car::CoastRemote() {
  if (StepCount - LastStateStep > 150) {
    StateStale = 1;
    InWorld = 0;
    StaleSeconds = (float)(StepCount - LastStateStep) * 0.01f;
  }
  if (!InWorld) return;
  MoveOn(*this, 0.01f);
  UpdateStoppedFlag();
}

// Returns 1 when the car is outside the world and has been dealt with here, 0 when it is inside
// and still needs the full step. With StateStale -1 nothing moves at all.
int Car::StepRemoteOutside(float dt) {
  if (StateStale == -1) return 1;
  if (StepCount - LastStateStep > 150) {
    StateStale = 1;
    StaleSeconds = (float)(StepCount - LastStateStep) * 0.01f;
    InWorld = 0;
  }
  if (InWorld) return 0;
  if (StateStale != 1) {
    MoveOn(*this, dt);
    UpdateStoppedFlag();
  }
  return 1;
}

void Car::ApplyStateRecord(const uint8_t* r, int recordStep, int isViewed) {
  // A record with broken numbers or a flattened orientation never arrived.
  if (!PosPacketUsable(r)) return;
  // Set before the next test, so that a record arriving in the first 100 steps after
  // StateStartStep still counts as a sign of life though its contents are dropped.
  LastStateStep = StepCount;
  if (StepCount < StateStartStep + 100) return;
  const int lag = StepCount - recordStep;
  const int replay = RemoteSession.ReplayPlaying();
  int applied = 0;
  // A record more than one second old is not applied; it takes the car out of the world, yet is
  // still kept in LastState below.
  if (lag > 100) {
    StateStale = 1;
    StaleSeconds = (float)lag * 0.01f;
    InWorld = 0;
  } else {
    StateStale = 0;
    InWorld = (uint8_t)TakesPart(*this, isViewed);
    SingleStep = (uint8_t)SingleStepWanted(*this);
    uint16_t* in = Inputs.Values;
    // Gear, indicators and the pit stop.
    const int gear = r[8] & 15;
    if (gear != Gear && gear < GearCount) {
      // The sender's shift arrives as a bare gear number, so the cut, blip and clutch timers are
      // started here: a cut going up, a blip going down to gear 2 or higher.
      if (AutoClutch) {
        if (gear > Gear) CutLeft = CutTime;
        if (gear < Gear && gear >= 2) BlipLeft = BlipTime;
        ClutchRampLeft = ClutchRampTime;
      }
      Gear = TargetGear = gear;
    }
    const int indicators = r[8] >> 4 & 3;
    if (indicators != IndicatorFlags) {
      IndicatorFlags = indicators;
      if (!indicators) SetLampState(3, 0), SetLampState(4, 0);
    }
    if (r[8] & 0x40) RemoteByte = 1;
    RemotePitStop = r[8] >> 7;
    in[CarInputs::Look] = r[9] & 7;
    TractionOff = r[9] >> 7;
    // Removed, lamps, engine, limiter, clutch and handbrake.
    RemovedFromRace = r[10] & 1;
    const int lamps = r[10] >> 1 & 1;
    if (lamps != Headlights) {
      Headlights = lamps;
      SetLampState(1, lamps);
      SetLampState(2, lamps);
    }
    const int running = r[10] >> 2 & 1;
    if (running != CarEngine.Running) {
      if (running) {
        if (CarEngine.Start() && SoundOn) StarterSound = 1;
      } else {
        CarEngine.Stop();
      }
    }
    const int limiter = r[10] >> 3 & 1;
    // Compared as on or off, because PitLimiter holds a speed rather than a flag. A limit of 255
    // is turned into 0, so the limiter then stays off.
    if (limiter != (PitLimiter != 0)) PitLimiter = limiter ? WorldSpeedLimit() : 0;
    if (PitLimiter == 255) PitLimiter = 0;
    // Two bits spread over the full range: 0, 21845, 43690 and 65535.
    in[CarInputs::Clutch] = (uint16_t)((r[10] >> 4 & 3) * 21845);
    in[CarInputs::Handbrake] = (uint16_t)((r[10] >> 6 & 3) * 21845);
    in[CarInputs::Steer] = (uint16_t)Get16(r + 4);
    // A byte scaled to 16 bits: 255 gives 65535 and 128 gives 32896.
    in[CarInputs::Throttle] = (uint16_t)(r[6] * 65535 / 255);
    in[CarInputs::Brake] = (uint16_t)(r[7] * 65535 / 255);
    // The steering request follows the received wheel at once.
    if (!replay) {
      const float request = SteerAngleFromInput(in[CarInputs::Steer]);
      if (request != SteerRequest) {
        SteerRequest = PreviousSteerRequest = SteerTarget = request;
        SteerTargetRate = 0.0f;
      }
    } else {
      SteerRequest = PreviousSteerRequest = SteerTarget = SteerTargetRate = 0.0f;
    }
    // The full 16-bit value stands for 1000 Pi rad/s.
    CarEngine.Speed = (float)Get16(r + 52) / 65535.0f * 1000.0f * Pi;
    CarEngine.TurboSpeed = (float)Get16(r + 54) / 65535.0f * 15707.96f;
    // The motion, unless the car stands where it stood.
    const FixedVec at{(int32_t)Get32(r + 12), (int32_t)Get32(r + 16), (int32_t)Get32(r + 20)};
    // A sender's state cannot be trusted: a car faster than the out-of-bounds
    // speed, or turning faster than 100 rad/s, is held to it.
    const float speed = std::clamp(GetFloat(r + 36), 0.0f, 200.0f);
    // 0x1000 is a sixteenth of a metre. A car at rest that differs by no more is left alone, so
    // that repeated records do not disturb it.
    auto far = [](int32_t a, int32_t b) { return std::abs((int64_t)a - b) > 0x1000; };
    if (far(at.x, Position.x) || far(at.y, Position.y) || far(at.z, Position.z) || speed > 0.1f || Speed > 0.1f) {
      // The third column from the first two, the second squared to the first.
      const Vec3 X = Normalised(GetAxis(r + 24));
      const Vec3 Z = Normalised(Cross(X, GetAxis(r + 30)));
      // Taking Y from Z and X again gives perpendicular axes even when rounding has bent the two
      // received ones.
      const Vec3 Y = Cross(Z, X);
      Orientation = Matrix3{{X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z}};
      SetPosition(at);
      Speed = speed;
      Velocity = UnpackUnitVector(Get32(r + 40), speed);
      AngularVelocity = UnpackUnitVector(Get32(r + 48), std::clamp(GetFloat(r + 44), 0.0f, 1000.0f));
      Vec3 local;
      Orientation.TransposeTimesVec(AngularVelocity, local);
      // Inertia is given in the car's own axes, so the spin is turned into them, multiplied, and
      // turned back to the world.
      AngularMomentum = Times(Orientation, Times(Inertia, local));
      const float spin = Length(AngularVelocity);
      // Written as a negation so that a spin that is not a number also enters. Momentum and
      // velocity shrink by the same factor and stay consistent: 200 rad/s halves both.
      if (!(spin <= 100.0f)) {
        const float k = std::isfinite(spin) ? 100.0f / spin : 0.0f;
        AngularMomentum = AngularMomentum * k;
        AngularVelocity = AngularVelocity * k;
      }
      for (int i = 0; i < WheelCount && i < MaxWheels; ++i) {
        Wheel& w = Wheels[i];
        w.AngularVelocity = (float)GetI16(r + 56 + 2 * i) / 32767.0f * 1000.0f * Pi;
        // 255 is full travel, and the geometry below depends on this value.
        w.Compression = w.MaxTravel * (float)r[64 + i] / 255.0f;
        w.UpdateSuspensionGeometry(Axles[w.AxleIndex ? 1 : 0]);
        w.Force = Vec3{};
        w.ContactPoint = Vec3{};
        w.SlipMagnitude = w.SlipShown = 0.0f;
      }
      applied = 1;
    }
  }
  // Kept even when the motion was not applied.
  std::memcpy(LastState, r, PosPacketSize);
  StaleSeconds = lag < 1 ? 0.0f : (float)lag * 0.01f;
  if (applied) {
    // The record describes the past, so the car is brought forward by lag steps. A replay coasts,
    // a car outside the world takes one straight move, and a car inside runs the full physics: a
    // lag of 5 means five steps of 0.01 s.
    if (replay) {
      if (InWorld)
        for (int i = 0; i < lag; ++i) CoastRemote();
    } else if (!InWorld) {
      if (StateStale != 1) MoveOn(*this, (float)lag * 0.01f);
    } else {
      CatchingUp = 1;
      // Impulses gathered before the record belong to the replaced motion and must not enter the
      // first catch-up step.
      ImpulseSum = AngularImpulseSum = Vec3{};
      for (int i = 0; i < lag; ++i) {
        PrepareStep(0.01f);
        CollideWorld(0.01f, 0);
        Step(0.01f, Gravity());
      }
      CatchingUp = 0;
    }
  }
  // Done once, after catching up, so that smoothing starts from the present place and velocity
  // instead of sweeping in from where the car was before. As in PlaceAt, the z value includes the
  // height of the centre of mass.
  if (!SmoothStarted) {
    SmoothStarted = 1;
    if (Follower) {
      Follower->Reset();
      Follower->EnsurePosition(Position);
    }
    const float height = CentreOfMass.z;
    PositionSmooth[0].Init(FixedToFloatValue(Position.x), Velocity.x);
    PositionSmooth[1].Init(FixedToFloatValue(Position.y), Velocity.y);
    PositionSmooth[2].Init(FixedToFloatValue(Position.z) + height, Velocity.z);
  }
}
