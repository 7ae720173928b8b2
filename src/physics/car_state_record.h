// The 68-byte state record through which a remote car is driven: controls,
// gear and lamp bits, position, axes, motion, engine and wheels. Byte offsets:
//   0 packet type, 1 player id, 2-3 spare,
//   4-5 steer (u16), 6 throttle and 7 brake (0..255),
//   8 gear (bits 0-3), indicators (4-5), one-time flag (6), pit stop (7),
//   9 look direction (bits 0-2), traction off (7),
//   10 removed (0), headlights (1), engine running (2), pit limiter (3),
//      clutch (4-5) and handbrake (6-7) in thirds,
//   11 spare, 12-23 position x, y, z (16.16),
//   24-29 y axis and 30-35 a second axis (i16 / 32767),
//   36-39 speed (float, m/s), 40-43 velocity direction (packed),
//   44-47 angular momentum direction (packed), 48-51 its magnitude (float),
//   52-53 engine speed and 54-55 turbo speed (u16 fractions of their ranges),
//   56-63 wheel spins (i16 / 32767 of 1000 pi rad/s), 64-67 wheel
//   compressions (fractions of the travel, 0..255).
// Multi-byte values are little-endian.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

enum { CarStateRecordSize = 68 };

// A direction as three signed 10-bit parts in the top bits of a word
// (x in bits 22-31, y in 12-21, z in 2-11).
uint32_t PackStateDirection(const Vec3& unit);
Vec3 UnpackStateDirection(uint32_t word);  // |result| close to 1 for a packed unit vector

class Car;
// The car's state as a record (what a guest sends of its own car).
void BuildCarStateRecord(const Car& car, uint8_t playerId, uint8_t* out68);
