// Three floats (a tread slice's lanes, or a vector's components) and a spare
// in one vector. Each element-wise operation gives every element the same
// result, bit for bit, as the same operation taken one element after
// another, so the physics computes several lanes at once without changing a
// single result. Sums across the elements are taken one element at a time.
#pragma once
#include <cstddef>
#include <cstring>

#include "physics/wheel.h"

typedef float LaneValues __attribute__((vector_size(16)));

inline LaneValues Splat(float x) { return LaneValues{x, x, x, x}; }
inline LaneValues LoadLanes(const float* p, float spare) { return LaneValues{p[0], p[1], p[2], spare}; }
inline void StoreLanes(float* p, const LaneValues& v) {
  p[0] = v[0];
  p[1] = v[1];
  p[2] = v[2];
}

// A vector's components; its dot and cross products, each component's sum
// in the same order as Vec3's own.
inline LaneValues ToLanes(const Vec3& v) { return LaneValues{v.x, v.y, v.z, 0.0f}; }
inline Vec3 ToVec3(const LaneValues& v) { return Vec3{v[0], v[1], v[2]}; }
inline float Dot(const LaneValues& a, const LaneValues& b) {
  const LaneValues p = a * b;
  return p[0] + p[1] + p[2];
}
inline LaneValues Cross(const LaneValues& a, const LaneValues& b) {
  return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
         __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}

// The three lanes of a slice's Depth, TreadHeat or SurfaceHeat (the member
// at byte offset `offset`) in one load; the spare holds the slice's next float.
inline LaneValues LoadSliceLanes(const TyreSegment& s, size_t offset) {
  LaneValues v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&s) + offset, sizeof v);
  return v;
}
static_assert(offsetof(TyreSegment, TreadHeat) == offsetof(TyreSegment, Depth) + 3 * sizeof(float) &&
                  offsetof(TyreSegment, SurfaceHeat) == offsetof(TyreSegment, TreadHeat) + 3 * sizeof(float) &&
                  offsetof(TyreSegment, SidewallHeat) == offsetof(TyreSegment, SurfaceHeat) + 3 * sizeof(float),
              "each lane array of a slice is followed by another float of the slice");
enum : size_t {
  SliceDepth = offsetof(TyreSegment, Depth),
  SliceTreadHeat = offsetof(TyreSegment, TreadHeat),
  SliceSurfaceHeat = offsetof(TyreSegment, SurfaceHeat)
};
