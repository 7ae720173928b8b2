// The contact deformation of one ring of a swept tyre profile: the points that
// touch the ground are pushed in by their depth below it and bulge sideways.
#pragma once

struct TyreRingPoint {
  float Axial;   // in: hub offset + the point's axial offset; out: deformed
  float Radius;  // in: the point's radius; out: deformed
  int Kind;      // 2 or more: deformed
};

// ring: the profile's points (fixed roles at indices 1-9, 14 and 15); centre,
// axle and radial: the wheel centre, the axle direction and the ring's radial
// direction; contact and groundNormal the ground plane; referenceRadius the
// profile's reference radius; scale the wheel's deformation scale; rimRadius
// the least radius any point may be pushed to.
void DeformTyreRing(TyreRingPoint* ring, int count, const float centre[3], const float axle[3],
                    const float radial[3], const float contact[3], const float groundNormal[3],
                    float referenceRadius, float scale, float rimRadius);
