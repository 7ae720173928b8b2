/*
 * Checks the encoder of a car's position record against a second, independent writer of the same
 * bytes. Each case sets up a fresh TestCar, which both EncodePosPacket and the local Encode turn
 * into a record, and the two are compared byte by byte. The other tests cover values beyond their
 * fields, directions packed and read back, and damaged records that must be refused.
 */
#include "physics/pos_packet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "test_support/turned_axes.h"

namespace {

// The record written straight from the field table, byte by byte, with its
// own arithmetic: the reference the encoder must match.
struct Reference {
  // Starts as zeros, and Encode never writes bytes 3 and 11 or the slots of absent wheels, so the
  // encoder must produce zeros there.
  uint8_t b[68]{};
  void U16(int at, long v) { b[at] = (uint8_t)v, b[at + 1] = (uint8_t)(v >> 8); }
  void U32(int at, uint32_t v) { U16(at, v & 0xFFFF), U16(at + 2, v >> 16); }
  void F32(int at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(at, v);
  }
  static uint32_t Direction(const Vec3& v, float length) {
    const double k = 2143289344.0 / length;
    // 2143289344 is 511 * 2^22, so a component equal to the length comes out as 511 after the
    // shift. The shift rounds down, also for negatives: half the length gives 255, minus half
    // gives -256.
    const long long a = std::llround(k * v.x) >> 22, b = std::llround(k * v.y) >> 22, c = std::llround(k * v.z) >> 22;
    return (uint32_t)(a & 0x3FF) << 22 | (uint32_t)(b & 0x3FF) << 12 | (uint32_t)(c & 0x3FF) << 2;
  }
};

Reference Encode(const Car& c, uint16_t time, uint8_t id) {
  Reference r;
  const uint16_t* in = c.Inputs.Values;
  r.U16(0, time);
  r.b[2] = id;
  r.U16(4, in[CarInputs::Steer]);
  // With the limiter on, the engine's throttle is sent instead of the input: 0.37 gives 94, while
  // an input of 0xC0FF gives 192.
  r.b[6] = c.PitLimiter ? (uint8_t)(c.CarEngine.Throttle * 255.0f) : (uint8_t)(in[CarInputs::Throttle] / 256);
  r.b[7] = (uint8_t)(in[CarInputs::Brake] / 256);
  // For the moving car this is 4 + 32 = 36; with no laps done and a pit job under way it is 4 + 32
  // + 64 + 128 = 228.
  r.b[8] = (uint8_t)(c.Gear + 16 * c.IndicatorFlags + (c.LapsDone ? 0 : 64) + (c.PitJob && c.PitState != 4 ? 128 : 0));
  r.b[9] = (uint8_t)(in[CarInputs::Look] + (c.TractionOff ? 128 : 0));
  // Clutch and handbrake get two bits each: 0x8000 becomes 2, and a handbrake of 0.6 becomes 39321
  // / 16384 = 2. Shifting with the automatic clutch sends 3 whatever the clutch input.
  const int clutch = c.AutoClutch && (in[CarInputs::ShiftUp] || in[CarInputs::ShiftDown]) ? 3 : in[CarInputs::Clutch] / 16384;
  r.b[10] = (uint8_t)((c.RemovedFromRace ? 1 : 0) + (c.Headlights ? 2 : 0) + (c.CarEngine.Running ? 4 : 0) +
                      (c.PitLimiter ? 8 : 0) + 16 * clutch + 64 * ((int)(c.Handbrake * 65535.0f) / 16384));
  r.U32(12, (uint32_t)c.Position.x), r.U32(16, (uint32_t)c.Position.y), r.U32(20, (uint32_t)c.Position.z);
  const int cells[6] = {0, 3, 6, 1, 4, 7};  // M[0][0], M[1][0], M[2][0], M[0][1], M[1][1], M[2][1]
  for (int i = 0; i < 6; ++i) r.U16(24 + 2 * i, std::lround(c.Orientation.m[cells[i]] * 32767.0f));
  // The floor of 0.01 keeps Direction from dividing by zero for a car at rest. The direction is
  // scaled by the floored length, so that same length has to be the one stored.
  const float speed = std::fmax(0.01f, Length(c.Velocity)), spin = std::fmax(0.01f, Length(c.AngularVelocity));
  r.F32(36, speed), r.U32(40, Reference::Direction(c.Velocity, speed));
  r.F32(44, spin), r.U32(48, Reference::Direction(c.AngularVelocity, spin));
  r.U16(52, std::lround(c.CarEngine.Speed * 65535.0 / (1000.0 * M_PI)));
  // Cut off rather than rounded, unlike the engine speed above: 9000 comes to 37548.8 and is
  // stored as 37548.
  r.U16(54, (long)(c.CarEngine.TurboSpeed * 65535.0 / (150000.0 * 2.0 * M_PI / 60.0)));
  for (int i = 0; i < c.WheelCount && i < 4; ++i) {
    r.U16(56 + 2 * i, (long)(c.Wheels[i].AngularVelocity * 32767.0 / (1000.0 * M_PI)));
    r.b[64 + i] = (uint8_t)(255.0 * c.Wheels[i].Compression / c.Wheels[i].MaxTravel);
  }
  return r;
}

void Rotate(Car& c, float yaw, float pitch, float roll) { TurnAxes(c.Orientation, yaw, pitch, roll); }

void Moving(Car& c) {
  c.Position = FixedVec{FloatToFixed(-1234.5f), FloatToFixed(77.25f), FloatToFixed(3.5f)};
  c.Velocity = Vec3{12.0f, -30.0f, 0.7f};
  c.AngularVelocity = Vec3{0.2f, -0.05f, 1.3f};
  c.Inputs.Values[CarInputs::Steer] = 0x9123;
  c.Inputs.Values[CarInputs::Throttle] = 0xC0FF;
  c.Inputs.Values[CarInputs::Brake] = 0x0300;
  c.Inputs.Values[CarInputs::Clutch] = 0x8000;
  c.Inputs.Values[CarInputs::Look] = 5;
  c.Gear = 4, c.IndicatorFlags = 2, c.LapsDone = 3, c.Handbrake = 0.6f, c.Headlights = 1;
  c.CarEngine.Running = 1, c.CarEngine.Speed = 700.0f, c.CarEngine.TurboSpeed = 9000.0f;
  c.WheelCount = 4;
  for (int i = 0; i < 4; ++i) {
    c.Wheels[i].AngularVelocity = 60.0f - 10.0f * (float)i;
    c.Wheels[i].MaxTravel = 0.12f, c.Wheels[i].Compression = 0.03f * (float)i;
  }
}

struct CarCase {
  const char* Name;
  void (*Set)(Car& c);
};

const CarCase Cases[] = {
    {"at rest", [](Car& c) { c.WheelCount = 4, c.Wheels[0].MaxTravel = 0.1f; }},
    {"moving", Moving},
    {"upside down", [](Car& c) { Moving(c), Rotate(c, 0.4f, 0.0f, 3.14159265f); }},
    {"yawed, pitched, rolled", [](Car& c) { Moving(c), Rotate(c, -2.0f, 0.3f, -0.2f); }},
    {"three wheels", [](Car& c) { Moving(c), c.WheelCount = 3; }},
    {"pit limiter", [](Car& c) { Moving(c), c.PitLimiter = 80, c.CarEngine.Throttle = 0.37f; }},
    {"automatic clutch shifting, in a pit stop",
     [](Car& c) {
       Moving(c), c.AutoClutch = 1, c.Inputs.Values[CarInputs::ShiftDown] = 1, c.PitJob = 3, c.PitState = 2;
       c.LapsDone = 0, c.RemovedFromRace = 1, c.TractionOff = 1;
     }},
    {"stop at the end of a pit stop", [](Car& c) { Moving(c), c.PitJob = 3, c.PitState = 4; }},
    {"tiny motion", [](Car& c) { c.Velocity = Vec3{1e-4f, -2e-4f, 3e-5f}, c.AngularVelocity = Vec3{0, 0, -1e-6f}; }},
};

// A bare car with four wheels of the test's own.
struct TestCar : Car {
  Wheel Own[4]{};
  TestCar() {
    Wheels = Own;
    // Cases that leave the orientation alone still need a valid one, since an all-zero matrix
    // makes the record unusable.
    Orientation = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  }
  // Runs before Car's own destructor, which would otherwise find a pointer to wheels that are
  // already destroyed.
  ~TestCar() { Wheels = nullptr; }
};

TEST(PosPacket, MatchesTheFieldTableForEachCarState) {
  for (const CarCase& k : Cases) {
    TestCar car;
    k.Set(car);
    uint8_t got[PosPacketSize];
    // A byte the encoder fails to write stays 0xAA and shows up in the comparison.
    std::memset(got, 0xAA, sizeof got);
    EncodePosPacket(car, 0xBEEF, 19, got);
    const Reference want = Encode(car, 0xBEEF, 19);
    for (int i = 0; i < PosPacketSize; ++i) EXPECT_EQ(got[i], want.b[i]) << k.Name << ", byte " << i;
    EXPECT_TRUE(PosPacketUsable(got)) << k.Name;
  }
}

// Values outside their fields are held at the field's ends, never wrapped.
TEST(PosPacket, ValuesSaturateToTheirFields) {
  TestCar car;
  Moving(car);
  // The reference does not clamp, so this test writes out the expected field ends itself instead
  // of calling Encode.
  car.CarEngine.Speed = 1e6f, car.CarEngine.TurboSpeed = -5.0f;
  car.Wheels[0].AngularVelocity = 1e7f, car.Wheels[1].AngularVelocity = -1e7f;
  car.Wheels[2].Compression = 1.0f, car.Wheels[3].Compression = -1.0f;
  car.Velocity = Vec3{NAN, 0, 0};
  // Without a limit 4.0 would give 1020, which wraps to 252 in a byte.
  car.PitLimiter = 80, car.CarEngine.Throttle = 4.0f;
  uint8_t r[PosPacketSize];
  EncodePosPacket(car, 0, 1, r);
  EXPECT_EQ(PosGet16(r + 52), 65535);
  EXPECT_EQ(PosGet16(r + 54), 0);
  EXPECT_EQ(PosGetI16(r + 56), 32767);
  EXPECT_EQ(PosGetI16(r + 58), -32767);
  EXPECT_EQ(r[66], 255);
  EXPECT_EQ(r[67], 0);
  EXPECT_EQ(r[6], 255);
  EXPECT_FLOAT_EQ(PosGetFloat(r + 36), 0.01f);
  EXPECT_TRUE(PosPacketUsable(r));
}

// Each component keeps its top ten bits; a direction reads back within 1/256.
TEST(PosPacket, PackedDirectionsReadBack) {
  const Vec3 dirs[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0.6f, -0.8f, 0}, {-0.3f, 0.4f, -0.866f}, {0, 0, 0}};
  for (const Vec3& d : dirs)
    for (float length : {0.01f, 1.0f, 57.0f}) {
      const Vec3 v = d * length;
      const Vec3 back = UnpackUnitVector(PackUnitVector(v, std::fmax(0.01f, Length(v))), std::fmax(0.01f, Length(v)));
      // An error of 1/256 in each of three components adds up to at most 0.0068 of the length,
      // just inside this bound.
      EXPECT_LT(Length(back - v), 0.008f * std::fmax(0.01f, length)) << d.x << " " << d.y << " " << d.z << " x " << length;
      EXPECT_EQ(PackUnitVector(v, length) & 3u, 0u);
    }
}

TEST(PosPacket, BrokenRecordsAreNotUsable) {
  TestCar car;
  Moving(car);
  uint8_t good[PosPacketSize];
  EncodePosPacket(car, 0, 1, good);
  struct Damage {
    const char* Name;
    void (*Apply)(uint8_t* r);
  };
  const Damage damages[] = {
      {"NaN speed", [](uint8_t* r) { const float f = NAN; std::memcpy(r + 36, &f, 4); }},
      {"infinite spin", [](uint8_t* r) { const float f = INFINITY; std::memcpy(r + 44, &f, 4); }},
      {"negative speed", [](uint8_t* r) { const float f = -3.0f; std::memcpy(r + 36, &f, 4); }},
      {"zero orientation", [](uint8_t* r) { std::memset(r + 24, 0, 12); }},
      {"first column zero", [](uint8_t* r) { std::memset(r + 24, 0, 6); }},
      {"parallel columns", [](uint8_t* r) { std::memcpy(r + 30, r + 24, 6); }},
  };
  for (const Damage& d : damages) {
    uint8_t r[PosPacketSize];
    // Each damage gets a fresh copy of the good record, so a refusal can come only from that one
    // change.
    std::memcpy(r, good, sizeof r);
    d.Apply(r);
    EXPECT_FALSE(PosPacketUsable(r)) << d.Name;
  }
}

}  // namespace
