/*
 * Packs a car's controls, motion, engine and wheels into the fixed 68-byte record.
 * BuildCarStateRecord scales each value to its field, limits the fractions and stores them through
 * the small Put helpers. Directions go through PackStateDirection, with their lengths sent apart
 * as floats, and UnpackStateDirection reverses that packing.
 */
#include "physics/car_state_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/car.h"
#include "physics/vec3_ops.h"

namespace {

const float kPartScale = 4.6657256e-10f;  // a top-aligned 10-bit part of 511 reads as 1

// Shifts fix the byte order whatever the host uses; a negative value keeps its two's complement
// low 16 bits.
void Put16(uint8_t* p, int v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void PutFloat(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(p, v);
}
int Unit16(float v) { return (int)std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }
// The mask keeps the sign within ten bits: -1 becomes -511, stored as 0x201.
int Part10(float v) { return (int)std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f) & 0x3FF; }

}  // namespace

uint32_t PackStateDirection(const Vec3& u) {
  return (uint32_t)Part10(u.x) << 22 | (uint32_t)Part10(u.y) << 12 | (uint32_t)Part10(u.z) << 2;
}

Vec3 UnpackStateDirection(uint32_t w) {
  // Each part is moved to the top of the word, so its sign bit lands in bit 31 and the cast
  // restores the sign without shifting down; kPartScale takes out the extra factor of 2^22.
  const int32_t x = (int32_t)(w & 0xFFC00000u);
  const int32_t y = (int32_t)((w << 10) & 0xFFC00000u);
  const int32_t z = (int32_t)((w << 20) & 0xFFC00000u);
  return Vec3{(float)x * kPartScale, (float)y * kPartScale, (float)z * kPartScale};
}

void BuildCarStateRecord(const Car& car, uint8_t playerId, uint8_t* r) {
  // Clears first, so spare bytes, the packet type and the slots of absent wheels are 0.
  std::memset(r, 0, CarStateRecordSize);
  const uint16_t* in = car.Inputs.Values;
  r[1] = playerId;
  Put16(r + 4, in[CarInputs::Steer]);
  r[6] = (uint8_t)(in[CarInputs::Throttle] * 255 / 65535);
  r[7] = (uint8_t)(in[CarInputs::Brake] * 255 / 65535);
  r[8] = (uint8_t)((car.Gear & 15) | (car.IndicatorFlags & 3) << 4 | (car.PitJob ? 0x80 : 0));
  r[9] = (uint8_t)((in[CarInputs::Look] & 7) | (car.TractionOff ? 0x80 : 0));
  // Clutch and handbrake round down to thirds: 21845 is the first input to give 1, 43690 gives 2,
  // and only 65535 gives 3.
  r[10] = (uint8_t)((car.RemovedFromRace ? 1 : 0) | (car.Headlights ? 2 : 0) | (car.CarEngine.Running ? 4 : 0) |
                    (car.PitLimiter ? 8 : 0) | (in[CarInputs::Clutch] * 3 / 65535) << 4 |
                    (in[CarInputs::Handbrake] * 3 / 65535) << 6);
  Put32(r + 12, (uint32_t)car.Position.x);
  Put32(r + 16, (uint32_t)car.Position.y);
  Put32(r + 20, (uint32_t)car.Position.z);
  const Matrix3& o = car.Orientation;
  for (int i = 0; i < 3; ++i) {
    // Takes columns 1 and 2 of the matrix; the x axis is their cross product and need not be sent.
    Put16(r + 24 + 2 * i, Unit16(o.m[3 * i + 1]));
    Put16(r + 30 + 2 * i, Unit16(o.m[3 * i + 2]));
  }
  const float speed = Length(car.Velocity);
  PutFloat(r + 36, speed);
  // A car at rest sends a zero direction, which avoids dividing by zero.
  Put32(r + 40, PackStateDirection(speed > 0.0f ? car.Velocity * (1.0f / speed) : Vec3{}));
  const float l = Length(car.AngularMomentum);
  Put32(r + 44, PackStateDirection(l > 0.0f ? car.AngularMomentum * (1.0f / l) : Vec3{}));
  PutFloat(r + 48, l);
  const float rpmRange = 1000.0f * Pi, turboRange = 15707.96f;
  // The range is 30000 rpm, so 15000 rpm is stored as about half of 65535.
  Put16(r + 52, (int)std::lround(std::clamp(car.CarEngine.Speed / rpmRange, 0.0f, 1.0f) * 65535.0f));
  Put16(r + 54, (int)std::lround(std::clamp(car.CarEngine.TurboSpeed / turboRange, 0.0f, 1.0f) * 65535.0f));
  for (int i = 0; i < car.WheelCount && i < Car::MaxWheels; ++i) {
    const Wheel& w = car.Wheels[i];
    Put16(r + 56 + 2 * i, Unit16(w.AngularVelocity / rpmRange));
    // A wheel without travel reports 0 and is not divided by.
    const float travel = w.MaxTravel > 0.0f ? w.Compression / w.MaxTravel : 0.0f;
    r[64 + i] = (uint8_t)std::lround(std::clamp(travel, 0.0f, 1.0f) * 255.0f);
  }
}
