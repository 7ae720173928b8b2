// Three floats (a tread slice's lanes, or a vector's components) and a spare
// in one vector. Each element-wise operation gives every element the same
// result, bit for bit, as the same operation taken one element after
// another, so the physics computes several lanes at once without changing a
// single result. Sums across the elements are taken one element at a time.
#pragma once

typedef float LaneValues __attribute__((vector_size(16)));

inline LaneValues Splat(float x) { return LaneValues{x, x, x, x}; }
inline LaneValues LoadLanes(const float* p, float spare) { return LaneValues{p[0], p[1], p[2], spare}; }
inline void StoreLanes(float* p, const LaneValues& v) {
  p[0] = v[0];
  p[1] = v[1];
  p[2] = v[2];
}
