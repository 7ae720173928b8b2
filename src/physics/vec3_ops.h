// Small float vector operations of the physics, in single precision.
#pragma once
#include <cmath>

#include "frame/fixed_point.h"

// Does component-wise float arithmetic by value and links it to wrapping 16.16 positions. Float
// offsets become fixed point through ToFixed and are added with AddFixed, while MetresBetween
// turns the gap between two positions back into floats. The compound assignments reuse the plain
// operators, and Length rests on Dot.
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return Vec3{-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { return a = a - b; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// A float vector in metres to 16.16, and a 16.16 difference to metres.
inline FixedVec ToFixed(const Vec3& v) { return FixedVec{FloatToFixed(v.x), FloatToFixed(v.y), FloatToFixed(v.z)}; }
inline FixedVec AddFixed(const FixedVec& a, const FixedVec& b) {
  return FixedVec{WrapAdd(a.x, b.x), WrapAdd(a.y, b.y), WrapAdd(a.z, b.z)};
}
inline FixedVec SubFixed(const FixedVec& a, const FixedVec& b) {
  return FixedVec{WrapSub(a.x, b.x), WrapSub(a.y, b.y), WrapSub(a.z, b.z)};
}
// Points from b to a. Subtracting before converting keeps the low bits that a float's 24-bit
// significand would lose on large coordinates: 3 m less 1 m is 196608 - 65536 = 131072, which
// becomes 2.0.
inline Vec3 MetresBetween(const FixedVec& a, const FixedVec& b) {
  return Vec3{(float)WrapSub(a.x, b.x) * FixedToFloat, (float)WrapSub(a.y, b.y) * FixedToFloat,
              (float)WrapSub(a.z, b.z) * FixedToFloat};
}
inline Vec3 Times(const Matrix3& m, const Vec3& v) {
  Vec3 out;
  m.TimesVec(v, out);
  return out;
}
// The sum of three full 64-bit products, unshifted, wrapping.
inline int64_t FixedDotWide(const FixedVec& a, const FixedVec& b) {
  // The products are summed as uint64_t because signed overflow is undefined while unsigned wraps.
  // The result has 32 fraction bits: 1.0 times 1.0 gives 65536 * 65536.
  return (int64_t)((uint64_t)((int64_t)a.x * b.x) + (uint64_t)((int64_t)a.y * b.y) + (uint64_t)((int64_t)a.z * b.z));
}
inline int32_t FixedDot(const FixedVec& a, const FixedVec& b) { return FixedDot3(a.x, b.x, a.y, b.y, a.z, b.z); }
