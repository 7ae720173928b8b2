// Slipstream between cars, tyre smoke, dust and skid marks, and remote cars
// driven by received states, on the test world's road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "physics/car_effects.h"
#include "physics/car_remote.h"
#include "physics/pos_packet.h"
#include "physics/car_step_services.h"
#include "physics/car_tables.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"
#include "physics/vec3_ops.h"
#include "race/path_follower.h"
#include "test_support/car_drive.h"

namespace {

Vec3 Forward(const Car& car) { return Vec3{car.Orientation.m[1], car.Orientation.m[4], car.Orientation.m[7]}; }

// The harness's cars have no body model, so no body points to give their
// size: they are given the radius of a saloon.
const float kRadius = 2.5f;

// Two cars of the race, the leader driving at 30 m/s along +y.
struct Pair {
  CarDrive Drive;
  Car* Lead{};
  Car* Follow{};
  Pair(float x, float y) {
    Lead = Drive.AddCar(FindCarCode("VNA"), 0.0f, 0.0f);
    Follow = Drive.AddCar(FindCarCode("VNA"), x, y);
    Race& race = Drive.Scene.RaceRecord;
    race.SlotCount = 2;
    race.Slots[0].Car = Lead;
    race.Slots[1].Car = Follow;
    Lead->Radius = Follow->Radius = kRadius;
    Lead->Velocity = Vec3{0.0f, 30.0f, 0.0f};
    Lead->PrepareStep(0.01f);
    Follow->PrepareStep(0.01f);
  }
  ~Pair() { Drive.Scene.RaceRecord.SlotCount = 0; }
};

// The leader's wake reaches 0.24 s of its speed behind it plus its radius,
// as wide as its radius, strongest on its centre line; only the body element
// feeds the slipstream total, and each element's air moves with the leader
// by the strength times its factor.
TEST(Slipstream, FollowerInsideTheLeadersWakeFeelsLessWind) {
  struct Case {
    float x, y;
    int inside;
  };
  const Case cases[] = {{0.0f, -4.0f, 1}, {0.5f, -6.0f, 1}, {0.0f, -12.0f, 0}, {5.0f, -4.0f, 0}, {0.0f, 6.0f, 0}};
  float nearer = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Pair p(c.x, c.y);
    EXPECT_NEAR(p.Lead->SlipLength, 30.0f * 0.24f + p.Lead->Radius, 1e-4f);
    TakeCarSlipstream(p.Follow);
    const AeroElement& body = p.Follow->Aero[3];
    if (!c.inside) {
      EXPECT_EQ(p.Follow->SlipstreamTotal, 0.0f);
      EXPECT_EQ(body.ForceSums[1], 0.0f);
      continue;
    }
    const float w = p.Follow->SlipstreamTotal;
    EXPECT_GT(w, 0.0f);
    EXPECT_LT(w, p.Lead->AeroSum[0] * body.Factor);
    EXPECT_NEAR(body.ForceSums[1], w * 30.0f, 1e-3f);
    for (int e = 0; e < 3; ++e) {
      if (p.Follow->Aero[e].Flags & 1) {
        EXPECT_NEAR(p.Follow->Aero[e].ForceSums[1], w / body.Factor * p.Follow->Aero[e].Factor * 30.0f, 1e-3f);
      }
    }
    if (c.y == -4.0f) nearer = w;
    if (c.y == -6.0f) {
      EXPECT_LT(w, nearer);
    }
  }
}

TEST(Slipstream, NothingFromACarOutOfTheWorldOrClimbing) {
  {
    Pair p(0.0f, -4.0f);
    p.Lead->InWorld = 0;
    TakeCarSlipstream(p.Follow);
    EXPECT_EQ(p.Follow->SlipstreamTotal, 0.0f);
  }
  Pair p(0.0f, -4.0f);
  p.Lead->SlipDirection = Vec3{0.0f, -0.866f, -0.5f};
  TakeCarSlipstream(p.Follow);
  EXPECT_EQ(p.Follow->SlipstreamTotal, 0.0f);
}

// Driven side by side at the same throttle, the car in another's wake goes
// faster than one in clear air.
TEST(Slipstream, ACarInTheWakeGainsOnTheLeader) {
  CarDrive drive;
  Car* lead = drive.AddCar(FindCarCode("VNA"), 0.0f, 0.0f);
  Car* follow = drive.AddCar(FindCarCode("VNA"), 0.0f, -6.0f);
  Race& race = drive.Scene.RaceRecord;
  race.SlotCount = 2;
  race.Slots[0].Car = lead;
  race.Slots[1].Car = follow;
  lead->Radius = follow->Radius = kRadius;
  drive.Step(100);
  for (Car* c : {lead, follow}) {
    c->Velocity = Forward(*c) * 30.0f;
    for (int i = 0; i < c->WheelCount; ++i) c->Wheels[i].AngularVelocity = 30.0f / c->Axles[c->Wheels[i].AxleIndex ? 1 : 0].Radius;
    c->Gear = c->TargetGear = 5;
    c->AutoGears = 0;
  }
  for (int s = 0; s < 200; ++s) {
    CarDrive::SetInputs(*lead, 0.6f, 0.0f, 0.0f);
    CarDrive::SetInputs(*follow, 0.6f, 0.0f, 0.0f);
    drive.Step();
  }
  EXPECT_GT(follow->Speed, lead->Speed + 0.05f);
  race.SlotCount = 0;
}

// A tread lane of the slice on the ground at a temperature (degrees C).
void HeatSlice(Car& car, int wheel, float celsius) {
  Wheel& w = car.Wheels[wheel];
  const Axle& axle = car.Axles[w.AxleIndex ? 1 : 0];
  TyreSegment& s = w.Segments[TreadSliceIndex(w.Rotation)];
  s.TreadHeat[1] = (celsius + 273.15f) * TreadCapacity(s.Depth[1], axle);
}

// Smoke comes from a tread lane hotter than twice the compound's optimum,
// the lane temperature being the heat over the lane's capacity as the heat
// model keeps it; its opacity grows with the heat, at most 128.
TEST(TyreEffects, SmokeFromATreadLaneAboveTwiceTheOptimum) {
  CarDrive drive;
  Car& car = *drive.AddCar(FindCarCode("VNA"));
  drive.Step(50);
  const float limit = 2.0f * CompoundOfType(car.Axles[0].TyreType).Optimum;
  ClearParticles();
  for (int s = 0; s < 20; ++s) {
    for (int i = 0; i < car.WheelCount; ++i) HeatSlice(car, i, limit - 5.0f);
    drive.Step();
  }
  EXPECT_EQ(ParticleCount, 0);
  for (int s = 0; s < 20; ++s) {
    HeatSlice(car, 0, limit * 1.25f);
    drive.Step();
  }
  ASSERT_GT(ParticleCount, 0);
  EXPECT_LE(ParticleCount, 6);  // one every four steps
  const Particle& p = Particles[0];
  EXPECT_EQ(p.Colour.Extra, 63);  // 1.25 x 255 - 255, rounded down
  EXPECT_EQ(p.SizeStart, 6554);
  EXPECT_EQ(p.Lifetime, 600);
  EXPECT_LT(FixedDistanceMetres(p.Position, car.Position), 3.0f);
  ClearParticles();
}

// On ground whose surface flag bit 0 is set a sliding tyre throws dust; the
// same slide on the plain road throws nothing.
TEST(TyreEffects, DustFromASlideOnLooseGround) {
  for (int loose : {0, 1}) {
    SCOPED_TRACE(loose);
    CarDrive drive;
    drive.Scene.Flat->Road->Flags = (uint8_t)loose;
    Car& car = *drive.AddCar(FindCarCode("KM7"));
    drive.Step(100);
    car.Velocity = Forward(car) * 20.0f;
    car.Gear = car.TargetGear = 1;
    car.AutoGears = 0;
    ClearParticles();
    for (int s = 0; s < 40; ++s) {
      CarDrive::SetInputs(car, 0.0f, 1.0f, 0.0f);
      drive.Step();
    }
    if (!loose) {
      EXPECT_EQ(ParticleCount, 0);
      continue;
    }
    ASSERT_GT(ParticleCount, 0);
    EXPECT_EQ(Particles[0].SizeStart, 65536);
    EXPECT_EQ(Particles[0].Colour.Extra, 255);
    ClearParticles();
  }
}

// Locked wheels lay marks on the road, each wheel one mark made of segments
// across its path, stamped with the follower's node; rolling wheels end their
// marks; the detail setting above 1, or a follower that does not know its
// node, lays none.
TEST(TyreEffects, LockedWheelsLaySkidMarks) {
  struct Case {
    int detail, node;
  };
  for (const Case c : {Case{0, 7}, Case{2, 7}, Case{0, -1}}) {
    SCOPED_TRACE(c.detail * 100 + c.node);
    SkidMarkDetail = c.detail;
    ClearSkidMarks();
    CarDrive drive;
    Car& car = *drive.AddCar(FindCarCode("KM7"));
    drive.Step(100);
    car.Follower->Node = c.node;  // as the race code keeps it on a track's path
    car.Velocity = Forward(car) * 20.0f;
    for (int i = 0; i < car.WheelCount; ++i) car.Wheels[i].AngularVelocity = 20.0f / car.Axles[car.Wheels[i].AxleIndex ? 1 : 0].Radius;
    car.Gear = car.TargetGear = 1;
    car.AutoGears = 0;
    int marking = 0;
    for (int s = 0; s < 60; ++s) {
      CarDrive::SetInputs(car, 0.0f, 1.0f, 0.0f);
      drive.Step();
      for (int i = 0; i < car.WheelCount; ++i) marking |= car.Wheels[i].SkidIndex >= 0;
    }
    if (c.detail > 1 || c.node < 0) {
      EXPECT_EQ(SkidCursor, 0);
      EXPECT_EQ(marking, 0);
      continue;
    }
    EXPECT_TRUE(marking);
    ASSERT_GT(SkidCursor, 2);
    const SkidSegment& s = SkidRing[SkidCursor - 1];
    const float width = FixedDistanceMetres(s.A, s.B);
    EXPECT_GT(width, 0.05f);
    EXPECT_LT(width, 0.6f);
    EXPECT_GT(s.Opacity, 0);
    EXPECT_EQ(s.Stamp, 7);
    for (int st = 0; st < 200; ++st) {
      CarDrive::SetInputs(car, 0.0f, 0.0f, 0.0f);
      drive.Step();
    }
    for (int i = 0; i < car.WheelCount; ++i) EXPECT_EQ(car.Wheels[i].SkidIndex, -1) << i;
  }
  SkidMarkDetail = 0;
  ClearSkidMarks();
}

// The state of a driven car, applied to a remote copy of the same car.
struct RemotePair {
  CarDrive Drive;
  Car* Local{};
  Car* Remote{};
  uint8_t Record[PosPacketSize]{};
  RemotePair() {
    Local = Drive.AddCar(FindCarCode("VNA"), 0.0f, 0.0f);
    Remote = Drive.AddCar(FindCarCode("VNA"), 20.0f, 0.0f);
    Remote->RemoteCar = 1;
    Drive.Step(100);
    for (int s = 0; s < 150; ++s) {
      CarDrive::SetInputs(*Local, 0.7f, 0.0f, 0.2f, s == 0);
      Drive.Step();
    }
    EncodePosPacket(*Local, 0, 3, Record);
    Remote->StepCount = Local->StepCount;
  }
};

// A remote car without states stands still; a state puts it where the sender
// is, moving as it moves, with its gear, engine and controls.
TEST(RemoteCar, AStateRecordPlacesTheCar) {
  RemotePair p;
  Car& r = *p.Remote;
  EXPECT_EQ(r.StateStale, -1);
  EXPECT_LT(FixedDistanceMetres(r.Position, FixedVec{FloatToFixed(20.0f), 0, r.Position.z}), 0.01f);
  r.ApplyStateRecord(p.Record, r.StepCount, 0);
  EXPECT_EQ(r.StateStale, 0);
  EXPECT_EQ(r.InWorld, 1);
  EXPECT_LT(FixedDistanceMetres(r.Position, p.Local->Position), 0.001f);
  EXPECT_LT(Length(r.Velocity - p.Local->Velocity), 0.02f * p.Local->Speed + 0.01f);
  EXPECT_NEAR(Dot(Forward(r), Forward(*p.Local)), 1.0f, 1e-3f);
  EXPECT_EQ(r.Gear, p.Local->Gear);
  EXPECT_NEAR(r.CarEngine.Speed, p.Local->CarEngine.Speed, 0.1f);
  EXPECT_EQ(r.Inputs.Values[CarInputs::Steer], p.Local->Inputs.Values[CarInputs::Steer]);
  EXPECT_EQ(r.SmoothStarted, 1);
  EXPECT_EQ(std::memcmp(r.LastState, p.Record, PosPacketSize), 0);
  for (int i = 0; i < r.WheelCount; ++i)
    EXPECT_NEAR(r.Wheels[i].AngularVelocity, p.Local->Wheels[i].AngularVelocity, 0.2f) << i;
}

// A record with a broken number or a flattened orientation is not received at
// all; a sender at rest within 1/16 m of where the car stands leaves it there.
TEST(RemoteCar, BrokenRecordsAreDroppedAndARestingCarStays) {
  RemotePair p;
  Car& r = *p.Remote;
  const FixedVec before = r.Position;
  const int lastStep = r.LastStateStep;
  uint8_t bad[PosPacketSize];
  std::memcpy(bad, p.Record, sizeof bad);
  const float nan = NAN;
  std::memcpy(bad + 36, &nan, 4);
  r.ApplyStateRecord(bad, r.StepCount, 0);
  std::memcpy(bad, p.Record, sizeof bad);
  std::memset(bad + 24, 0, 12);
  r.ApplyStateRecord(bad, r.StepCount, 0);
  EXPECT_EQ(r.StateStale, -1);
  EXPECT_EQ(r.LastStateStep, lastStep);
  EXPECT_EQ(std::memcmp(&r.Position, &before, sizeof before), 0);
  // A resting copy of the remote car itself, 1/32 m along x.
  Car& still = r;
  still.Velocity = still.AngularVelocity = Vec3{};
  still.Speed = 0.0f;
  uint8_t rest[PosPacketSize];
  EncodePosPacket(still, 0, 3, rest);
  const int32_t x = (int32_t)PosGet32(rest + 12) + 2048;
  for (int i = 0; i < 4; ++i) rest[12 + i] = (uint8_t)(x >> (8 * i));
  r.ApplyStateRecord(rest, r.StepCount, 0);
  EXPECT_EQ(r.StateStale, 0);
  EXPECT_EQ(std::memcmp(&r.Position, &before, sizeof before), 0);
}

// States count only from 100 steps after the car's start step; the first
// applied state resets the car's path follower and starts the smoothers of
// its drawn position, later states do not.
TEST(RemoteCar, TheFirstCountedStateStartsTheFollowerAndSmoothers) {
  RemotePair p;
  Car& r = *p.Remote;
  r.StateStartStep = r.StepCount - 99;
  r.Follower->Node = 5;
  const FixedVec at = r.Position;
  r.ApplyStateRecord(p.Record, r.StepCount, 0);
  EXPECT_EQ(r.LastStateStep, r.StepCount);
  EXPECT_EQ(r.StateStale, -1);
  EXPECT_EQ(std::memcmp(&r.Position, &at, sizeof at), 0);
  EXPECT_EQ(r.Follower->Node, 5);
  r.StateStartStep = r.StepCount - 100;
  r.ApplyStateRecord(p.Record, r.StepCount, 0);
  EXPECT_EQ(r.Follower->Node, -1);  // the road has no path to find
  r.Follower->Node = 5;
  r.ApplyStateRecord(p.Record, r.StepCount, 0);
  EXPECT_EQ(r.Follower->Node, 5);
  EXPECT_NEAR(r.PositionSmooth[1].Value, FixedToFloatValue(p.Local->Position.y), 1e-3f);
  EXPECT_NEAR(r.PositionSmooth[1].Velocity, p.Local->Velocity.y, 0.05f * p.Local->Speed + 0.01f);
}

// A state 100 steps late is applied and caught up a second along the road; 101
// steps late it is not applied and the car is stale.
TEST(RemoteCar, LateStatesAreCaughtUpOrRefused) {
  for (int lag : {100, 101}) {
    SCOPED_TRACE(lag);
    RemotePair p;
    Car& r = *p.Remote;
    const FixedVec before = r.Position;
    r.ApplyStateRecord(p.Record, r.StepCount - lag, 0);
    EXPECT_NEAR(r.StaleSeconds, lag * 0.01f, 1e-4f);
    EXPECT_EQ(CatchingUp, 0);
    if (lag > 100) {
      EXPECT_EQ(r.StateStale, 1);
      EXPECT_EQ(r.InWorld, 0);
      EXPECT_EQ(std::memcmp(&r.Position, &before, sizeof before), 0);
      continue;
    }
    EXPECT_EQ(r.StateStale, 0);
    // The sender keeps its throttle open during the second.
    const float ahead = Dot(MetresBetween(r.Position, p.Local->Position), Forward(*p.Local));
    EXPECT_GT(ahead, 0.9f * p.Local->Speed);
    EXPECT_LT(ahead, 1.5f * p.Local->Speed + 1.0f);
    EXPECT_FALSE(CarDrive::HasNaN(r));
  }
}

int Playing() { return 1; }

// During replay playback a late state is not simulated again: the car coasts
// on the state's velocity for the steps it is late, is never single-stepped
// and keeps no steering request of its own.
TEST(RemoteCar, DuringAReplayALateStateCoasts) {
  const RemoteSessionLink saved = RemoteSession;
  RemoteSession.ReplayPlaying = Playing;
  RemotePair p;
  Car& r = *p.Remote;
  r.ApplyStateRecord(p.Record, r.StepCount - 10, 0);
  EXPECT_EQ(r.SingleStep, 0);
  EXPECT_EQ(r.SteerRequest, 0.0f);
  const Vec3 moved = MetresBetween(r.Position, p.Local->Position);
  EXPECT_LT(Length(moved - r.Velocity * 0.1f), 0.001f);
  RemoteSession = saved;
}

// Without states for more than 150 steps a remote car leaves the world and
// reports how long it has waited; before that it goes on driving.
TEST(RemoteCar, AStaleCarLeavesTheWorld) {
  RemotePair p;
  Car& r = *p.Remote;
  r.ApplyStateRecord(p.Record, r.StepCount, 0);
  for (int s = 0; s < 151; ++s) p.Drive.Step();
  EXPECT_EQ(r.InWorld, 1);
  EXPECT_EQ(r.StateStale, 0);
  p.Drive.Step();
  EXPECT_EQ(r.InWorld, 0);
  EXPECT_EQ(r.StateStale, 1);
  EXPECT_NEAR(r.StaleSeconds, 1.51f, 1e-4f);
  const FixedVec at = r.Position;
  p.Drive.Step(10);
  EXPECT_EQ(std::memcmp(&r.Position, &at, sizeof at), 0);  // a stale car stays where it went
}

const Car* ViewedLocal = nullptr;
int NearList = 0;
const Car* TheViewedCar() { return ViewedLocal; }
int InNearList(const Car&) { return NearList; }

// A far remote car is stepped once per step; near the viewed car (within
// 120 m) only when it is in the session's near-car list it takes the 20
// sub-steps, as the viewed car itself does.
TEST(RemoteCar, FarCarsTakeOneStep) {
  const RemoteSessionLink saved = RemoteSession;
  RemoteSession.ViewedCar = TheViewedCar;
  RemoteSession.NearCar = InNearList;
  struct Case {
    float distance;
    int nearList, single;
  };
  for (const Case& c : {Case{121.0f, 1, 1}, Case{119.0f, 0, 1}, Case{119.0f, 1, 0}}) {
    SCOPED_TRACE(c.distance);
    RemotePair p;
    ViewedLocal = p.Local;
    NearList = c.nearList;
    uint8_t record[PosPacketSize];
    std::memcpy(record, p.Record, sizeof record);
    const int32_t x = (int32_t)(record[12] | record[13] << 8 | record[14] << 16 | (uint32_t)record[15] << 24) +
                      FloatToFixed(c.distance);
    for (int i = 0; i < 4; ++i) record[12 + i] = (uint8_t)(x >> (8 * i));
    // The choice is made where the car stood before the state moves it.
    p.Remote->ApplyStateRecord(record, p.Remote->StepCount, 0);
    p.Remote->ApplyStateRecord(record, p.Remote->StepCount, 0);
    EXPECT_EQ(p.Remote->SingleStep, c.single);
    for (int s = 0; s < 50; ++s) p.Drive.Step();
    EXPECT_FALSE(CarDrive::HasNaN(*p.Remote));
    EXPECT_GT(p.Remote->Speed, 0.5f * p.Local->Speed);
    if (c.single) {
      ViewedLocal = p.Remote;
      p.Remote->ApplyStateRecord(record, p.Remote->StepCount, 1);
      EXPECT_EQ(p.Remote->SingleStep, 0);
    }
  }
  RemoteSession = saved;
}

}  // namespace
