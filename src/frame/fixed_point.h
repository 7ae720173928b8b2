// 16.16 fixed-point vectors, matrices and transforms, the float 3x3 matrix and
// the sine and cosine tables by 16-bit angle and by whole degree.
//
// Number rules: a product of two 16.16 values is the full signed 64-bit product;
// the terms of a row are summed in 64 bits and shifted right arithmetically by
// 16 (rounding toward minus infinity), keeping the low 32 bits. Sums that pass
// the 32-bit range wrap. A float becomes 16.16 by multiplying by 65536 as a
// float and rounding to the nearest integer (ties to even); a value outside the
// 32-bit range gives 0x80000000.
#pragma once
#include <cmath>
#include <cstdint>

#include "frame/constants.h"

struct FixedVec {
  int32_t x, y, z;
};

// Row by row: m[0] m[1] m[2] is the first row. The columns of a rotation are
// the images of the x, y and z axes.
struct FixedMatrix {
  int32_t m[9];
};

struct FixedTransform {
  FixedMatrix Matrix;
  FixedVec Translation;
};

struct Vec3 {
  float x, y, z;
};

struct Vec2 {
  float x, y;
};

// Float 3x3 matrix, row by row, the same index order as FixedMatrix. Storage is
// single precision; the arithmetic inside each operation is double.
struct Matrix3 {
  float m[9];

  void Multiply(const Matrix3& other, Matrix3& out) const;
  void SetRotationZ(float angle);
  void SetRotationXY(float a, float b);
  void SetInverseOf(const Matrix3& src);
  void SetAxisAngle(const Vec3& axis, float angle);
  void TransformToFixed(const Vec3& v, const FixedVec& offset, FixedVec& out) const;
  FixedMatrix& ToFixed(FixedMatrix& out) const;
  void SetFromFixed(const FixedMatrix& f);
  void TimesVec(const Vec3& in, Vec3& out) const {
    const double x = in.x, y = in.y, z = in.z;
    const float ox = (float)(m[0] * x + m[1] * y + m[2] * z);
    const float oy = (float)(m[3] * x + m[4] * y + m[5] * z);
    const float oz = (float)(m[6] * x + m[7] * y + m[8] * z);
    out = Vec3{ox, oy, oz};
  }
  // out = transpose x in.
  void TransposeTimesVec(const Vec3& in, Vec3& out) const {
    const double x = in.x, y = in.y, z = in.z;
    const float ox = (float)(m[0] * x + m[3] * y + m[6] * z);
    const float oy = (float)(m[1] * x + m[4] * y + m[7] * z);
    const float oz = (float)(m[2] * x + m[5] * y + m[8] * z);
    out = Vec3{ox, oy, oz};
  }
};

// A list header as ClearList sees it: the first word belongs to the owner.
struct ListHeader {
  int32_t OwnerWord;
  int32_t Count;
  void* Items;
};

extern int32_t CosTable[65536];
extern int32_t SinTable[65536];
extern int32_t DegreeTrigTable[256][2];  // cosine, sine of -s degrees for byte index s

extern FixedVec FixedUnitX, FixedUnitY, FixedUnitZ, FixedZero;
extern FixedMatrix IdentityFixedMatrix;
extern FixedTransform IdentityFixedTransform;

void BuildTrigTables();
void InitFixedIdentity();

// ---- Defined integer arithmetic ----

// Sum of two 32-bit values wrapping at 32 bits.
inline int32_t WrapAdd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t WrapSub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t WrapNeg(int32_t a) { return (int32_t)(0u - (uint32_t)a); }

// The sum of three full 64-bit products (wrapping), shifted right by 16.
inline int32_t FixedDot3(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
  const uint64_t sum = (uint64_t)((int64_t)a0 * b0) + (uint64_t)((int64_t)a1 * b1) +
                       (uint64_t)((int64_t)a2 * b2);
  return (int32_t)(uint32_t)(uint64_t)((int64_t)sum >> 16);
}

// One 16.16 product, shifted right by 16.
inline int32_t FixedMul(int32_t a, int32_t b) {
  return (int32_t)(uint32_t)(uint64_t)(((int64_t)a * b) >> 16);
}

// A float or double rounded to the nearest integer (ties to even under the
// default rounding mode); outside the 32-bit range, or not a number, 0x80000000.
inline int32_t RoundToInt(double v) {
  if (!(v >= -2147483648.0 && v < 2147483648.0)) return INT32_MIN;
  const double r = std::nearbyint(v);
  if (!(r < 2147483648.0)) return INT32_MIN;  // 2147483647.5 rounds up out of range
  return (int32_t)r;
}

// Float to 16.16: the product with 65536 rounded to a float, then to an integer.
inline int32_t FloatToFixed(float f) { return RoundToInt((double)(float)(f * 65536.0f)); }

inline float FixedToFloatValue(int32_t v) { return (float)v * FixedToFloat; }

// ---- Vectors ----

// sqrt(x*x + y*y) computed in double from the integers, rounded to a float,
// then to the nearest integer.
inline int32_t IntLength2(int32_t x, int32_t y) {
  const double dx = x, dy = y;
  return RoundToInt((double)(float)std::sqrt(dx * dx + dy * dy));
}

inline int32_t IntLength3(int32_t x, int32_t y, int32_t z) {
  const double dx = x, dy = y, dz = z;
  return RoundToInt((double)(float)std::sqrt(dx * dx + dy * dy + dz * dz));
}

inline int32_t ScaleByLength(int32_t c, int32_t n) {
  return (int32_t)(uint32_t)(uint64_t)(((int64_t)c * 65536) / n);
}

// Scales v in place to length 65536; 0 (v unchanged) when its length is 0.
inline int NormaliseFixedVec(FixedVec& v) {
  const int32_t n = IntLength3(v.x, v.y, v.z);
  if (n == 0) return 0;
  v = FixedVec{ScaleByLength(v.x, n), ScaleByLength(v.y, n), ScaleByLength(v.z, n)};
  return 1;
}

// out = v scaled to length 65536; (0, 0, 65536) when v is shorter than 256.
inline void GetNormalisedFixedVec(const FixedVec& v, FixedVec& out) {
  const int32_t n = IntLength3(v.x, v.y, v.z);
  if (n < 256) {
    out = FixedVec{0, 0, 65536};
    return;
  }
  out = FixedVec{ScaleByLength(v.x, n), ScaleByLength(v.y, n), ScaleByLength(v.z, n)};
}

// The cross product a x b computed in double, scaled to length 65536 and
// rounded; (0, 0, 0) when its squared length is 0.0001 or less.
inline void FixedCrossNormalised(const FixedVec& a, const FixedVec& b, FixedVec& out) {
  const double cx = (double)a.y * b.z - (double)a.z * b.y;
  const double cy = (double)a.z * b.x - (double)a.x * b.z;
  const double cz = (double)a.x * b.y - (double)a.y * b.x;
  const double len2 = cx * cx + cy * cy + cz * cz;
  if (len2 <= 0.0001) {
    out = FixedVec{0, 0, 0};
    return;
  }
  const double s = 65536.0 / std::sqrt(len2);
  out = FixedVec{RoundToInt((float)(cx * s)), RoundToInt((float)(cy * s)), RoundToInt((float)(cz * s))};
}

// Distance in metres between two positions.
inline float FixedDistanceMetres(const FixedVec& a, const FixedVec& b) {
  const float dx = (float)WrapSub(a.x, b.x) * FixedToFloat;
  const float dy = (float)WrapSub(a.y, b.y) * FixedToFloat;
  const float dz = (float)WrapSub(a.z, b.z) * FixedToFloat;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Raises *max to the squared length of v in square metres when that is larger.
inline void UpdateMaxSquaredLength(float* max, const FixedVec& v) {
  const float x = (float)v.x * FixedToFloat, y = (float)v.y * FixedToFloat, z = (float)v.z * FixedToFloat;
  const float l2 = x * x + y * y + z * z;
  if (l2 > *max) *max = l2;
}

// ---- Matrices ----

inline FixedMatrix& SetFixedMatrix(FixedMatrix& m, int32_t m00, int32_t m01, int32_t m02, int32_t m10,
                                   int32_t m11, int32_t m12, int32_t m20, int32_t m21, int32_t m22) {
  m = FixedMatrix{{m00, m01, m02, m10, m11, m12, m20, m21, m22}};
  return m;
}

inline FixedMatrix& FixedMatrixFromColumns(FixedMatrix& m, const FixedVec& c0, const FixedVec& c1,
                                           const FixedVec& c2) {
  return SetFixedMatrix(m, c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

inline FixedMatrix& SetFixedDiagonal(FixedMatrix& m, int32_t d) {
  return SetFixedMatrix(m, d, 0, 0, 0, d, 0, 0, 0, d);
}

// out = a x b; out may be a or b.
inline void MultiplyFixedMatrices(const FixedMatrix& a, const FixedMatrix& b, FixedMatrix& out) {
  FixedMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i * 3 + j] = FixedDot3(a.m[i * 3], b.m[j], a.m[i * 3 + 1], b.m[3 + j], a.m[i * 3 + 2], b.m[6 + j]);
  out = r;
}

// out = m x v; out may be v.
inline void FixedMatrixTimesVec(const FixedMatrix& m, const FixedVec& v, FixedVec& out) {
  const int32_t x = FixedDot3(m.m[0], v.x, m.m[1], v.y, m.m[2], v.z);
  const int32_t y = FixedDot3(m.m[3], v.x, m.m[4], v.y, m.m[5], v.z);
  const int32_t z = FixedDot3(m.m[6], v.x, m.m[7], v.y, m.m[8], v.z);
  out = FixedVec{x, y, z};
}

inline FixedMatrix& FixedRotationX(FixedMatrix& m, uint32_t angle) {
  const int32_t c = CosTable[angle & 0xffff], s = SinTable[angle & 0xffff];
  return SetFixedMatrix(m, 65536, 0, 0, 0, c, WrapNeg(s), 0, s, c);
}

inline FixedMatrix& FixedRotationY(FixedMatrix& m, uint32_t angle) {
  const int32_t c = CosTable[angle & 0xffff], s = SinTable[angle & 0xffff];
  return SetFixedMatrix(m, c, 0, s, 0, 65536, 0, WrapNeg(s), 0, c);
}

inline FixedMatrix& FixedRotationZ(FixedMatrix& m, uint32_t angle) {
  const int32_t c = CosTable[angle & 0xffff], s = SinTable[angle & 0xffff];
  return SetFixedMatrix(m, c, WrapNeg(s), 0, s, c, 0, 0, 0, 65536);
}

// Rx(a) x Ry(b) written out; the minus signs are applied after the shift.
inline FixedMatrix& FixedRotationXY(FixedMatrix& m, uint32_t a, uint32_t b) {
  const int32_t ca = CosTable[a & 0xffff], sa = SinTable[a & 0xffff];
  const int32_t cb = CosTable[b & 0xffff], sb = SinTable[b & 0xffff];
  return SetFixedMatrix(m, cb, 0, sb, FixedMul(sa, sb), ca, WrapNeg(FixedMul(sa, cb)), WrapNeg(FixedMul(ca, sb)),
                        sa, FixedMul(ca, cb));
}

// Radians as a 16-bit angle (65536 a turn), rounded.
inline uint32_t Angle16(float radians) { return (uint32_t)(int32_t)std::lround(radians * 10430.378f); }

inline void FixedRotationZX(FixedMatrix& out, uint32_t a, uint32_t b) {
  FixedMatrix z, x;
  FixedRotationZ(z, a);
  FixedRotationX(x, b);
  MultiplyFixedMatrices(z, x, out);
}

inline void FixedRotationZXY(FixedMatrix& out, uint32_t heading, uint32_t pitch, uint32_t roll) {
  FixedMatrix z, xy;
  FixedRotationXY(xy, pitch, roll);
  FixedRotationZ(z, heading);
  MultiplyFixedMatrices(z, xy, out);
}

// ---- Transforms ----

inline void SetFixedTransform(FixedTransform& t, const FixedMatrix& m, const FixedVec& translation) {
  t.Matrix = m;
  t.Translation = translation;
}

// out[i] = t.matrix x p + t.translation; out may be p.
inline void ApplyFixedTransform(const FixedTransform& t, const FixedVec& p, FixedVec& out) {
  FixedVec r;
  FixedMatrixTimesVec(t.Matrix, p, r);
  out = FixedVec{WrapAdd(r.x, t.Translation.x), WrapAdd(r.y, t.Translation.y), WrapAdd(r.z, t.Translation.z)};
}

// out = a after b (applying out equals applying b, then a).
inline void ComposeFixedTransforms(const FixedTransform& a, const FixedTransform& b, FixedTransform& out) {
  FixedTransform r;
  MultiplyFixedMatrices(a.Matrix, b.Matrix, r.Matrix);
  ApplyFixedTransform(a, b.Translation, r.Translation);
  out = r;
}

// For a rotation matrix: the inverse of ApplyFixedTransform; out may be p.
inline void InverseApplyFixedTransform(const FixedTransform& t, const FixedVec& p, FixedVec& out) {
  const int32_t dx = WrapSub(p.x, t.Translation.x), dy = WrapSub(p.y, t.Translation.y),
                dz = WrapSub(p.z, t.Translation.z);
  const int32_t* m = t.Matrix.m;
  const int32_t x = FixedDot3(m[0], dx, m[3], dy, m[6], dz);
  const int32_t y = FixedDot3(m[1], dx, m[4], dy, m[7], dz);
  const int32_t z = FixedDot3(m[2], dx, m[5], dy, m[8], dz);
  out = FixedVec{x, y, z};
}

// ---- Other helpers ----

inline float Vec2LengthSquared(const Vec2& v) { return v.x * v.x + v.y * v.y; }
inline float Vec2Length(const Vec2& v) { return std::sqrt(Vec2LengthSquared(v)); }
// Divides v by its length and returns the length. A zero vector is left as it
// is and gives 0.
inline float Vec2Normalise(Vec2& v) {
  const float len = Vec2Length(v);
  if (len == 0.0f) return 0.0f;
  const float inv = 1.0f / len;
  v.x *= inv;
  v.y *= inv;
  return len;
}

inline void ClearList(ListHeader& list) {
  list.Count = 0;
  list.Items = nullptr;
}
