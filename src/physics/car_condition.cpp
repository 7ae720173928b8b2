// The 52-byte condition record of a car's damage and tyres, and the
// checksums over its physics constants.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/crc.h"
#include "physics/car.h"
#include "physics/tyre_grip.h"

// Packs a car's condition into 52 bytes, restores it from such a record, and feeds physics
// constants into four running checksums. The record is a 4-byte header and a 12-byte block for
// each of up to four wheels, so building and applying must agree on offsets, scales and bit
// positions. The bytes are mostly fractions of the car's own fuel capacity, radii and arm lengths,
// so both cars need the same definition. The rounding helpers saturate, and small differences in
// temperature are ignored when a record is applied.
static uint8_t RoundByte(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : (uint8_t)std::lround(v);
}
// The negated test also sends NaN to -127. The range is symmetric, so -128 is not produced.
static int8_t RoundSigned(float v) {
  if (!(v > -127.0f)) return -127;
  return v >= 127.0f ? 127 : (int8_t)std::lround(v);
}
static void PutWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
static uint32_t GetWord(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// Index 0 is 293.15 K and index 63 is 473.15 K, so one step is about 2.86 K.
static float IndexKelvin(int index) { return 293.15f + (float)index * 180.0f / 63.0f; }

void Car::BuildConditionRecord(uint8_t* out, uint8_t playerId) const {
  memset(out, 0, 52);
  out[0] = 2;
  out[1] = playerId;
  out[2] = RoundByte(CarEngine.Ignition * 255.0f);
  // The test avoids dividing by zero; half a tank gives 127.5, stored as 128.
  out[3] = FuelCapacity > 0.0f ? RoundByte(Fuel / FuelCapacity * 255.0f) : 0;
  for (int i = 0; i < WheelCount && i < 4; ++i) {
    const Wheel& w = Wheels[i];
    const Axle& a = Axles[w.AxleIndex ? 1 : 0];
    uint8_t* p = out + 4 + 12 * i;
    // Full scale is 3% of the radius: at radius 0.3 a deformation of 0.003 is a third of 0.009 and
    // is stored as 85.
    if (w.DamageState[0] && a.Radius > 0.0f) p[0] = RoundByte(w.Deformation[0] * 255.0f / (0.03f * a.Radius));
    for (int k = 1; k <= 2; ++k)
      if (w.DamageState[k] && a.LowerArmLength > 0.0f)
        p[k] = RoundByte(w.Deformation[k] * 255.0f / (0.333f * a.LowerArmLength));
    if (w.DamageState[3]) p[3] = (uint8_t)RoundSigned(w.Toe * 127.0f / PiOver8);
    // Three tread lanes fill bits 18-23, 12-17 and 6-11, the air has bits 0-5, and bit 31 marks a
    // burst tyre.
    const uint32_t temps = (uint32_t)(w.TempIndex[0] & 63) << 18 | (uint32_t)(w.TempIndex[1] & 63) << 12 |
                           (uint32_t)(w.TempIndex[2] & 63) << 6 | (uint32_t)(w.TempIndex[3] & 63) |
                           (w.Burst ? 0x80000000u : 0u);
    const uint32_t rest = (uint32_t)(w.TempIndex[4] & 63) << 12 | (uint32_t)(w.TempIndex[5] & 63) << 6 |
                          (uint32_t)(w.TempIndex[6] & 63) | (uint32_t)(w.WearIndex[0] & 7) << 24 |
                          (uint32_t)(w.WearIndex[1] & 7) << 21 | (uint32_t)(w.WearIndex[2] & 7) << 18 |
                          (uint32_t)(w.DirtIndex & 7) << 27;
    PutWord(p + 4, temps);
    PutWord(p + 8, rest);
  }
}

void Car::ApplyConditionRecord(const uint8_t* in) {
  CarEngine.Ignition = in[2] / 255.0f;
  Fuel = in[3] * FuelCapacity / 255.0f;
  ComputeMassProperties();
  for (int i = 0; i < WheelCount && i < 4; ++i) {
    Wheel& w = Wheels[i];
    const Axle& a = Axles[w.AxleIndex ? 1 : 0];
    const AxleSetup* x = Setup ? &Setup->Axles[w.AxleIndex ? 1 : 0] : nullptr;
    const uint8_t* p = in + 4 + 12 * i;
    if (p[0] == 0) {
      // A zero byte on a wheel in state 3 is a repair, so its spring and damping come back from
      // the setup; without one they stay as they are.
      if (w.DamageState[0] == 3 && x) {
        w.SpringRate = x->Stiffness;
        w.BumpDamping = x->BumpDamping;
        w.ReboundDamping = x->ReboundDamping;
      }
      w.Deformation[0] = 0.0f;
      w.DamageState[0] = 0;
    } else {
      w.Deformation[0] = p[0] * 0.03f * a.Radius / 255.0f;
      if (p[0] == 255) {
        // The test keeps a repeated record from breaking the same suspension again.
        if (w.DamageState[0] != 3) w.BreakSuspension();
      } else {
        w.DamageState[0] = 1;
      }
    }
    for (int k = 1; k <= 2; ++k) {
      w.Deformation[k] = p[k] ? p[k] * 0.333f * a.LowerArmLength / 255.0f : 0.0f;
      w.DamageState[k] = p[k] == 0 ? 0 : p[k] == 255 ? 3 : 1;
    }
    const int toe = (int8_t)p[3];
    if (toe == 0) {
      w.DamageState[3] = 0;
      // Setup toe is centred on 9: 9 gives zero and 18 gives a full PiOver200.
      if (x) w.Toe = (float)(x->Toe - 9) * PiOver200 / 9.0f;
    } else {
      w.Toe = (float)toe * PiOver8 / 127.0f;
      w.DamageState[3] = (toe == 127 || toe == -127) ? 3 : 1;
    }
    const uint32_t temps = GetWord(p + 4), rest = GetWord(p + 8);
    w.Burst = (temps >> 31) & 1;
    TyreSegment& seg = w.Segments[0];
    for (int lane = 0; lane < 3; ++lane) {
      const int t = rest >> (24 - 3 * lane) & 7;
      if (t != w.WearIndex[lane]) {
        // Step 7 is the full depth, 3% of the radius, and step 0 leaves 30% of that.
        const float depth = (0.3f + 0.7f * t / 7.0f) * 0.03f * a.Radius;
        // Heat is proportional to depth, so scaling both keeps the lane's temperature.
        if (seg.Depth[lane] > 0.0f) seg.TreadHeat[lane] *= depth / seg.Depth[lane];
        seg.Depth[lane] = depth;
        w.WearIndex[lane] = (uint8_t)t;
      }
    }
    const int dirt = rest >> 27 & 7;
    if (dirt != w.DirtIndex) {
      w.DirtIndex = (uint8_t)dirt;
      seg.Dirt = dirt * 0.16f / 7.0f;
    }
    const int index[7] = {(int)(temps >> 18 & 63), (int)(temps >> 12 & 63), (int)(temps >> 6 & 63),
                          (int)(temps & 63),       (int)(rest >> 12 & 63),  (int)(rest >> 6 & 63),
                          (int)(rest & 63)};
    for (int k = 0; k < 7; ++k) {
      // A difference of one step is taken as rounding, so the finer local heat is kept.
      if (std::abs(index[k] - (int)w.TempIndex[k]) <= 1) continue;
      w.TempIndex[k] = (uint8_t)index[k];
      const float t = IndexKelvin(index[k]);
      // Tread heat uses the depth set in the lane loop above, which must therefore run first.
      if (k < 3)
        seg.TreadHeat[k] = a.LaneArea * seg.Depth[k] * 2000.0f * 910.0f * t;
      else if (k == 3)
        w.AirHeat = w.AirMass * 1005.0f * t;
      else if (k < 6)
        seg.SidewallHeat[k - 4] = 0.015f * a.Radius * a.SidewallArea * 2000.0f * 910.0f * t;
      else
        w.BrakeHeat = a.DiscFactor * 1000.0f * 2700.0f * t;
    }
  }
}

static uint32_t AddFloat(uint32_t crc, float v) {
  // The exact bit pattern is added, so even the smallest change in a constant counts.
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return CrcAddInt(crc, bits);
}

void Car::ComputeDataChecksums(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) const {
  *a = AddFloat(*a, BodyMass);
  *a = AddFloat(*a, (float)DriveLayout);
  *a = AddFloat(*a, DrivetrainEfficiency);
  *a = AddFloat(*a, AeroSum[0]);
  *a = AddFloat(*a, AeroSum[1]);
  *a = CrcAddInt(*a, (uint32_t)HasTractionControl);
  for (int i = 0; i < 2; ++i) {
    const Axle& x = Axles[i];
    *b = AddFloat(*b, AxleTorqueFactor[i]);
    *b = AddFloat(*b, x.Radius);
    *b = AddFloat(*b, x.TyreWidth);
    *b = AddFloat(*b, x.Travel);
    *b = AddFloat(*b, x.Track);
    // An unknown tyre type uses row 0, as it does in UpdateContacts.
    const int row = x.TyreType >= 0 && x.TyreType < TyreTypeCount ? x.TyreType : 0;
    for (int k = 0; k < SurfaceKindCount; ++k) *b = AddFloat(*b, TyreGripTable[row][k]);
  }
  *c = AddFloat(*c, CarEngine.Displacement);
  *c = AddFloat(*c, CarEngine.PeakTorque);
  *c = AddFloat(*c, CarEngine.RevLimit);
  *c = AddFloat(*c, CarEngine.CurveWidth);
  *c = AddFloat(*c, CarEngine.PeakTorqueSpeed);
  if (CarEngine.Flags & Engine::TurboBit) *c = AddFloat(*c, CarEngine.MaxBoost);
  *d = CrcAddByte(*d, ChecksumByte);
}
