/*
 * Packs a car's motion into byte records for receivers outside the game. One path stamps a slot's
 * car and leaves the encoding to EncodePosPacket; the other writes a fixed 64-byte layout field by
 * field. The second takes its acceleration as an argument, which MotionSmoother derives from
 * successive velocities, so the smoother has to be stepped steadily for the record to be
 * meaningful.
 */
#include "race/motion_records.h"

#include <cmath>
#include <cstring>

#include "net/game_blocks.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "race/race.h"

namespace {

void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
// Two near-zero components give angle 0, because atan2 would turn rounding noise into an arbitrary
// direction.
float Angle(float y, float x) { return std::fabs(y) < 0.001f && std::fabs(x) < 0.001f ? 0.0f : std::atan2(y, x); }

}  // namespace

int BuildPosPacket(const RacePlayer& slot, uint8_t* record) {
  const Car* car = static_cast<const Car*>(slot.Car);
  if (!car) return 0;
  // Only the low 16 bits of the network time are kept, so the stamp wraps after 65535.
  EncodePosPacket(*car, (uint16_t)NetTime, slot.Info.PlayerId, record);
  return 1;
}

void MotionSmoother::Step(const Vec3& velocity, float dt) {
  // The first call only stores the velocity, as there is nothing to compare it with. A steady
  // change of 10 m/s^2 then gives 0.6, 1.164 and so on towards 10.
  if (Started && dt > 0.0f) {
    const Vec3 change{(velocity.x - LastVelocity.x) / dt, (velocity.y - LastVelocity.y) / dt, (velocity.z - LastVelocity.z) / dt};
    Acceleration = Vec3{0.94f * Acceleration.x + 0.06f * change.x, 0.94f * Acceleration.y + 0.06f * change.y,
                        0.94f * Acceleration.z + 0.06f * change.z};
  }
  Started = 1;
  LastVelocity = velocity;
}

void FillMovaraPack(const Car& car, uint32_t raceStep, const Vec3& acceleration, uint8_t* out) {
  std::memset(out, 0, MovaraPackSize);
  const float* m = car.Orientation.m;  // m[3 * row + column]; columns are right, forward, up
  // A race step is 10 ms, so step 250 is sent as 2500.
  Put32(out, raceStep * 10u);
  Vec3 local;
  car.Orientation.TransposeTimesVec(car.AngularVelocity, local);
  PutFloat(out + 4, local.x), PutFloat(out + 8, local.y), PutFloat(out + 12, local.z);
  // Heading is 0 when the car faces +y and a positive quarter turn when it faces -x.
  const float heading = Angle(-m[1], m[4]);
  const float ch = std::cos(heading), sh = std::sin(heading);
  // The forward and right axes turned back by the heading, then by the pitch.
  const float fy = -m[1] * sh + m[4] * ch, fz = m[7];
  const float pitch = Angle(fz, fy);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float rx = m[0] * ch + m[3] * sh, ry = -m[0] * sh + m[3] * ch, rz = m[6];
  // Roll is what remains of the right axis once heading and pitch are undone, so the three angles
  // must be worked out in this order.
  const float roll = Angle(-ry * sp + rz * cp, rx);
  PutFloat(out + 16, heading), PutFloat(out + 20, pitch), PutFloat(out + 24, roll);
  PutFloat(out + 28, acceleration.x), PutFloat(out + 32, acceleration.y), PutFloat(out + 36, acceleration.z);
  PutFloat(out + 40, car.Velocity.x), PutFloat(out + 44, car.Velocity.y), PutFloat(out + 48, car.Velocity.z);
  Put32(out + 52, (uint32_t)car.Position.x), Put32(out + 56, (uint32_t)car.Position.y), Put32(out + 60, (uint32_t)car.Position.z);
}
