// The debug display of a wheel's force: bars coloured by how near the tyre is
// to its peak slip and the suspension to its stop.
#include "graphics/tube_draw.h"
#include "ui/colours.h"
#include "physics/wheel.h"

void Wheel::DrawForceMarker(FixedTransform& transform, const FixedVec& point, const Vec3& vector, float scale) const {
  const Colour4& warning = TextPalette.LeafGreen;  // palette entry 21
  uint32_t xy;
  if (SlipShown > PeakSlip) {
    xy = PackArgb(warning);
  } else {
    const float f = PeakSlip > 0 ? SlipShown / PeakSlip : 0.0f;
    xy = PackArgb(0, (int)(255 * f), (int)(255 * (1 - f)));
  }
  const uint32_t z = Compression == MaxTravel ? PackArgb(warning) : PackArgb(255, 180, 60);
  DrawAxisMarker(transform, point, vector, scale, xy, z);
}
