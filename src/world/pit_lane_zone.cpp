/*
 * Describes a pit-lane zone as a turned rectangle and answers which zone holds a point and which
 * speed limit applies. Prepare derives the sine, cosine and squared corner distance from the
 * values that Read or the constructor set, and Holds depends on them.
 */
#include "world/pit_lane_zone.h"

#include <cmath>

#include "frame/binary_file.h"
#include "world/world.h"

PitLaneZone::PitLaneZone(int32_t x, int32_t y, float cos, float sin, float halfLength, float halfWidth, uint8_t limit) {
  X = x;
  Y = y;
  SpeedLimit = limit;
  HalfLength = halfLength;
  HalfWidth = halfWidth;
  Heading = std::atan2(sin, cos);
  Prepare();
  // Prepare has just recomputed both from the atan2 angle; storing the given values again avoids
  // the rounding of that round trip.
  Cos = cos;
  Sin = sin;
}

int PitLaneZone::Read(BinaryFile& file, int) {
  ZoneFlags = file.ReadInt();
  SpeedLimit = (uint8_t)file.ReadByte();
  for (uint8_t& b : Bytes) b = (uint8_t)file.ReadByte();
  Heading = file.ReadFloat();
  Value = file.ReadFloat();
  HalfLength = file.ReadFloat();
  HalfWidth = file.ReadFloat();
  if (ZoneFlags & 1) {
    Reference.x = file.ReadInt();
    Reference.y = file.ReadInt();
    Reference.z = file.ReadInt();
    ReferenceValue = file.ReadFloat();
  }
  return !file.PastEnd;
}

void PitLaneZone::Prepare() {
  MinX = MaxX = CentreX = X;
  MinY = MaxY = CentreY = Y;
  CentreZ = 0;
  Radius = 0;
  Sin = std::sin(Heading);
  Cos = std::cos(Heading);
  RadiusSq = HalfLength * HalfLength + HalfWidth * HalfWidth;
}

// Turns the offset into the zone's own axes. With Sin 1 and Cos 0, a point 4 further in y lies 4
// along the length, inside a half length of 5.
bool PitLaneZone::Holds(int32_t x, int32_t y) const {
  const double dx = ((int64_t)x - X) / 65536.0, dy = ((int64_t)y - Y) / 65536.0;
  return std::fabs(dy * Sin + dx * Cos) < HalfLength && std::fabs(dy * Cos - dx * Sin) < HalfWidth;
}

const PitLaneZone* World::FindPitLaneZone(int32_t x, int32_t y) const {
  if (PitZoneCount <= 0) return nullptr;
  const double cx = ((int64_t)x - PitZoneCentreX) / 65536.0, cy = ((int64_t)y - PitZoneCentreY) / 65536.0;
  // One circle around the zones rejects distant points before any rectangle is tested.
  if (!(cx * cx + cy * cy < PitZoneRadiusSq)) return nullptr;
  for (int i = 0; i < PitZoneCount; ++i)
    if (PitZones[i]->Holds(x, y)) return PitZones[i];
  return nullptr;
}

int World::GetSpeedLimit() const {
  int limit = 255;
  for (int i = 0; i < PitZoneCount; ++i)
    if (PitZones[i]->SpeedLimit < limit) limit = PitZones[i]->SpeedLimit;
  return limit;
}
