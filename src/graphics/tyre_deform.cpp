/*
 * Moves the points of one ring in two passes: first each point by its own height over the ground
 * plane, then the side points by the greatest depth found among the tread points next to them. The
 * second pass needs the first one's result, and the rim limit comes last so that it holds for
 * both.
 */
#include "graphics/tyre_deform.h"

#include <algorithm>

void DeformTyreRing(TyreRingPoint* ring, int count, const float centre[3], const float axle[3],
                    const float radial[3], const float contact[3], const float groundNormal[3],
                    float referenceRadius, float scale, float rimRadius) {
  float p1 = 0, p2 = 0;
  const float h2 = 2 * referenceRadius;
  for (int i = 0; i < count; ++i) {
    TyreRingPoint& p = ring[i];
    if (p.Kind < 2) continue;
    float depth = 0;
    for (int k = 0; k < 3; ++k)
      depth += (centre[k] + p.Axial * axle[k] + p.Radius * radial[k] - contact[k]) * groundNormal[k];
    // With a reference radius of 0.3 a point on the ground gets the full scale, one 0.6 above it
    // none, and one 0.06 below it 1.1 times the scale.
    const float bulge = h2 > 0 ? (h2 - depth) / h2 * scale : 0;
    const bool below = depth < 0;
    switch (i) {
      case 1: case 6: p.Axial += 0.3f * bulge; break;
      case 2: case 3: case 4: case 5:
        p.Axial += bulge;
        if (below) {
          p.Radius += depth;
          // Points 3 and 4 count towards both sides. A depth of 0.02 shortens the radius by 0.02
          // and raises p1 or p2 to at least 0.02.
          if (i <= 4) p1 = std::max(p1, -depth);
          if (i >= 3) p2 = std::max(p2, -depth);
        }
        break;
      case 8: case 9: case 14: case 15: p.Axial += 0.7f * bulge; break;
      default: break;
    }
  }
  // Point 14 is put exactly where point 8 ends up, so the two stay joined. A p1 of 0.02 moves
  // point 8 by 0.01 along the axle and 0.014 inwards. The count test guards index 14.
  if (p1 > 0 && count > 14) {
    ring[1].Axial -= 0.5f * p1;
    ring[1].Radius -= 0.3f * p1;
    const float a = ring[8].Axial - 0.5f * p1, r = ring[8].Radius - 0.7f * p1;
    ring[8].Axial = ring[14].Axial = a;
    ring[8].Radius = ring[14].Radius = r;
  }
  if (p2 > 0 && count > 15) {
    ring[6].Axial += 0.5f * p2;
    ring[6].Radius -= 0.3f * p2;
    const float a = ring[9].Axial + 0.5f * p2, r = ring[9].Radius - 0.7f * p2;
    ring[9].Axial = ring[15].Axial = a;
    ring[9].Radius = ring[15].Radius = r;
  }
  // However hard the wheel is pressed in, the tyre never passes through its rim.
  for (int i = 0; i < count; ++i) ring[i].Radius = std::max(ring[i].Radius, rimRadius);
}
