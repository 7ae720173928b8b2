/*
 * Converts a car's state to and from the bytes of its network record. EncodePosPacket clears the
 * record and then writes saturated fields byte by byte, so the layout does not depend on the
 * machine's byte order. Velocity and spin travel as a length plus a packed direction, and both
 * ends must use the same length. A receiver calls PosPacketUsable before it applies a record.
 */
#include "physics/pos_packet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/car.h"
#include "physics/vec3_ops.h"

namespace {

// This is 511 x 2^22, so a component equal to the length fills its signed ten-bit field with 511.
const double kUnitScale = 2143289344.0;
const double kPi = 3.14159265358979323846;

void Put16(uint8_t* p, int v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void PutFloat(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(p, v);
}
// A value held to [lo, hi]; NaN reads as 0.
long Saturate(double v, long lo, long hi) {
  if (!(v == v)) return 0;
  return (long)std::clamp(v, (double)lo, (double)hi);
}
long SaturateRound(double v, long lo, long hi) { return Saturate(std::round(v), lo, hi); }
uint32_t Part(double v) { return (uint32_t)(int32_t)SaturateRound(v, INT32_MIN, INT32_MAX); }
// Keeps the divisor in PackUnitVector away from zero, and replaces NaN and infinity as well.
float AtLeastHundredth(float v) { return v >= 0.01f && std::isfinite(v) ? v : 0.01f; }
Vec3 Column(const uint8_t* p) {
  return Vec3{PosGetI16(p) / 32767.0f, PosGetI16(p + 2) / 32767.0f, PosGetI16(p + 4) / 32767.0f};
}

}  // namespace

float PosGetFloat(const uint8_t* p) {
  const uint32_t v = PosGet32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

uint32_t PackUnitVector(const Vec3& v, float length) {
  const double k = kUnitScale / AtLeastHundredth(length);
  const uint32_t a = Part(k * v.x), b = Part(k * v.y), c = Part(k * v.z);
  // Masking the two's complement words rounds downwards: at length 1, a component of 0.5 gives
  // 255.5 and is stored as 255, while -0.5 is stored as -256.
  return (a & 0xFFC00000u) + ((b >> 10) & 0x003FF000u) + ((c >> 20) & 0x00000FFCu);
}

Vec3 UnpackUnitVector(uint32_t w, float length) {
  const double k = length / kUnitScale;
  // Each shift pushes the higher fields out at the top and puts the field's sign in bit 31, so the
  // cast restores negative values.
  return Vec3{(float)((int32_t)(w & 0xFFC00000u) * k), (float)((int32_t)((w & 0xFFFFF000u) << 10) * k),
              (float)((int32_t)((w & 0xFFFFFFFCu) << 20) * k)};
}

void EncodePosPacket(const Car& car, uint16_t time, uint8_t playerId, uint8_t* r) {
  std::memset(r, 0, PosPacketSize);
  const uint16_t* in = car.Inputs.Values;
  Put16(r, time);
  r[2] = playerId;
  Put16(r + 4, in[CarInputs::Steer]);
  r[6] = car.PitLimiter ? (uint8_t)Saturate(car.CarEngine.Throttle * 255.0, 0, 255) : (uint8_t)(in[CarInputs::Throttle] >> 8);
  r[7] = (uint8_t)(in[CarInputs::Brake] >> 8);
  r[8] = (uint8_t)((car.Gear & 15) | (car.IndicatorFlags & 3) << 4 | (car.LapsDone == 0 ? 0x40 : 0) |
                   (car.PitJob && car.PitState != 4 ? 0x80 : 0));
  r[9] = (uint8_t)((in[CarInputs::Look] & 7) | (car.TractionOff ? 0x80 : 0));
  const int shifting = car.AutoClutch && (in[CarInputs::ShiftUp] || in[CarInputs::ShiftDown]);
  // A shift under automatic clutch is sent as fully pressed, 3; otherwise an input of 0x8000 gives
  // 2.
  const int clutch = shifting ? 3 : in[CarInputs::Clutch] >> 14;
  const int handbrake = (int)Saturate(car.Handbrake * 65535.0, 0, 65535) >> 14;
  r[10] = (uint8_t)((car.RemovedFromRace ? 1 : 0) | (car.Headlights ? 2 : 0) | (car.CarEngine.Running ? 4 : 0) |
                    (car.PitLimiter ? 8 : 0) | clutch << 4 | handbrake << 6);
  Put32(r + 12, (uint32_t)car.Position.x);
  Put32(r + 16, (uint32_t)car.Position.y);
  Put32(r + 20, (uint32_t)car.Position.z);
  const float* m = car.Orientation.m;
  // The matrix is stored by rows, so this picks columns. The third is left out because a
  // rotation's third column is the cross product of the first two.
  for (int c = 0; c < 2; ++c)
    for (int row = 0; row < 3; ++row) Put16(r + 24 + 6 * c + 2 * row, (int)SaturateRound(m[3 * row + c] * 32767.0, -32767, 32767));
  const float speed = AtLeastHundredth(Length(car.Velocity));
  PutFloat(r + 36, speed);
  // Takes the held speed, not the raw length, so that it matches the value the receiver reads at
  // byte 36.
  Put32(r + 40, PackUnitVector(car.Velocity, speed));
  const float spin = AtLeastHundredth(Length(car.AngularVelocity));
  PutFloat(r + 44, spin);
  Put32(r + 48, PackUnitVector(car.AngularVelocity, spin));
  Put16(r + 52, (int)SaturateRound(car.CarEngine.Speed * 65535.0 / (1000.0 * kPi), 0, 65535));
  Put16(r + 54, (int)Saturate(car.CarEngine.TurboSpeed * 65535.0 / (150000.0 * 2.0 * kPi / 60.0), 0, 65535));
  // Slots of absent wheels keep the zeros from the memset.
  for (int i = 0; i < car.WheelCount && i < 4; ++i) {
    const Wheel& w = car.Wheels[i];
    Put16(r + 56 + 2 * i, (int)Saturate(w.AngularVelocity * 32767.0 / (1000.0 * kPi), -32767, 32767));
    r[64 + i] = w.MaxTravel > 0.0f ? (uint8_t)Saturate(255.0 * w.Compression / w.MaxTravel, 0, 255) : 0;
  }
}

int PosPacketUsable(const uint8_t* r) {
  const float speed = PosGetFloat(r + 36), spin = PosGetFloat(r + 44);
  if (!std::isfinite(speed) || !std::isfinite(spin) || speed < 0.0f || spin < 0.0f) return 0;
  const Vec3 x = Column(r + 24), y = Column(r + 30);
  const float lx = Length(x), ly = Length(y);
  if (lx < 0.5f || lx > 1.5f || ly < 0.5f || ly > 1.5f) return 0;
  // The cosine between the columns must stay below 0.5 in size, which puts their angle between 60
  // and 120 degrees.
  return std::fabs(Dot(x, y)) < 0.5f * lx * ly;
}
