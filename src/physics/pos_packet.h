// The 68-byte car state record that carries a car's motion from the computer
// that drives it to every other one. Little-endian:
//   0 u16 time (low 16 bits of the sender's network time), 2 player id, 3 zero,
//   4 u16 steer, 6 throttle and 7 brake (high bytes of the inputs; throttle is
//      the limited throttle x 255 while the pit limiter is on),
//   8 gear (bits 0-3), lights mode (4-5), no lap yet (6), in a pit stop (7),
//   9 the 3-bit look value (0-2), aid flag (7),
//   10 parked (0), lamps (1), engine running (2), pit limiter (3),
//      clutch (4-5) and handbrake (6-7) as their top two bits, 11 zero,
//   12 position x, y, z (16.16), 24 the orientation's first two columns
//      (i16 x 32767), 36 speed (f32, at least 0.01), 40 its packed direction,
//   44 spin (f32, length of the angular velocity, at least 0.01), 48 its packed
//      axis, 52 engine speed (u16 of 1000 pi rad/s), 54 turbo speed (u16 of
//      150000 rpm), 56 four wheel spins (i16 of 1000 pi rad/s), 64 four
//      suspension compressions (u8 of the travel).
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

enum { PosPacketSize = 68 };

// A vector's direction in one word: the top ten bits of each component scaled
// by 2143289344 / length (length held to at least 0.01), x in bits 22-31, y in
// 12-21, z in 2-11.
uint32_t PackUnitVector(const Vec3& v, float length);
Vec3 UnpackUnitVector(uint32_t word, float length);

class Car;
// The car's record as its driver's computer sends it; every value saturates to
// its field.
void EncodePosPacket(const Car& car, uint16_t time, uint8_t playerId, uint8_t* out68);

// 1 when a received record may be applied: finite speed and spin and an
// orientation whose two columns are unit-like and far from parallel.
int PosPacketUsable(const uint8_t* record);

// Field readers shared by the receiving car.
inline int PosGet16(const uint8_t* p) { return p[0] | p[1] << 8; }
inline int PosGetI16(const uint8_t* p) { return (int16_t)(uint16_t)PosGet16(p); }
inline uint32_t PosGet32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
float PosGetFloat(const uint8_t* p);
