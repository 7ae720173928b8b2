/*
 * Finds the first pit zone whose turned rectangle contains a point, and the lowest speed limit
 * among the zones.
 */
#include <cmath>

#include "world/world.h"

const PitLaneZone* World::FindPitLaneZone(int32_t x, int32_t y) const {
  double cx = ((int64_t)x - PitZoneCentreX) / 65536.0, cy = ((int64_t)y - PitZoneCentreY) / 65536.0;
  if (!(cx * cx + cy * cy < PitZoneRadiusSq)) return nullptr;
  for (int i = 0; i < PitZoneCount; ++i) {
    const PitLaneZone& zone = PitZones[i];
    double dx = ((int64_t)x - zone.CentreX) / 65536.0, dy = ((int64_t)y - zone.CentreY) / 65536.0;
    // The offset is split along and across the zone's direction, so each part compares directly
    // with a half size.
    double along = dx * zone.Cos + dy * zone.Sin, across = dy * zone.Cos - dx * zone.Sin;
    if (std::fabs(along) < zone.HalfLength && std::fabs(across) < zone.HalfWidth) return &zone;
  }
  return nullptr;
}

int World::GetSpeedLimit() const {
  // Without zones, or with none below it, 255 is returned.
  int limit = 255;
  for (int i = 0; i < PitZoneCount; ++i)
    if (PitZones[i].SpeedLimit < limit) limit = PitZones[i].SpeedLimit;
  return limit;
}
