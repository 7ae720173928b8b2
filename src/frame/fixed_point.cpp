/*
 * Fills the sine and cosine tables and the identity constants that the inline fixed-point code
 * reads, and holds the larger operations of the float matrix. The globals are zero until filled,
 * so BuildTrigTables must run before FixedRotationX and the other table rotations, and
 * InitFixedIdentity before the identity values are used. Matrix3 works in double and rounds to
 * float on storing; TransformToFixed, ToFixed and SetFromFixed cross between it and 16.16.
 */
#include "frame/fixed_point.h"

int32_t CosTable[65536];
int32_t SinTable[65536];
int32_t DegreeTrigTable[256][2];

FixedVec FixedUnitX, FixedUnitY, FixedUnitZ, FixedZero;
FixedMatrix IdentityFixedMatrix;
FixedTransform IdentityFixedTransform;

// A unit value times 65536, rounded to a float, then to the nearest integer.
static int32_t UnitToFixed(double v) { return RoundToInt((double)(float)(v * 65536.0)); }

void BuildTrigTables() {
  const double step = (double)FixedToFloat * (double)TwoPi;
  for (int i = 0; i < 65536; ++i) {
    // The index is a fraction of a 65536-step turn: i = 16384 is a quarter turn, giving sine 65536
    // and cosine 0.
    const double angle = (double)i * step;
    SinTable[i] = UnitToFixed(std::sin(angle));
    CosTable[i] = UnitToFixed(std::cos((double)(float)angle));
  }
  const float oneOver180 = 0x1.6c16c2p-8f;  // 0.0055555557
  // k is a signed angle held in a byte and negated: k = 10 stores -10 degrees, k = 246 stores 256
  // - 246 = 10 degrees. Only -90 to 90 degrees are filled; entries 91 to 165 stay zero.
  for (int n = 0; n >= -255; --n) {
    const int k = -n;
    int degrees;
    if (k <= 90)
      degrees = n;
    else if (k >= 166)
      degrees = n + 256;
    else
      continue;
    const double radians = (double)degrees * (double)Pi * (double)oneOver180;
    DegreeTrigTable[k][0] = UnitToFixed(std::cos(radians));
    DegreeTrigTable[k][1] = UnitToFixed(std::sin((double)(float)radians));
  }
}

// The order matters: the matrix is built from the unit vectors, and the transform then copies the
// matrix.
void InitFixedIdentity() {
  FixedZero = FixedVec{0, 0, 0};
  FixedUnitX = FixedVec{65536, 0, 0};
  FixedUnitY = FixedVec{0, 65536, 0};
  FixedUnitZ = FixedVec{0, 0, 65536};
  FixedMatrixFromColumns(IdentityFixedMatrix, FixedUnitX, FixedUnitY, FixedUnitZ);
  SetFixedTransform(IdentityFixedTransform, IdentityFixedMatrix, FixedZero);
}

// Kept out of line on purpose: inlined into code that takes the entries back
// to double (a turn followed by Times), GCC 12's -O3 vectoriser drops their
// rounding to float, and release builds then step differently from others.
void Matrix3::Multiply(const Matrix3& other, Matrix3& out) const {
  // Each entry the double-precision sum a0 b0j + a1 b1j + a2 b2j in that
  // order; the first two entries of a row at once in a pair of doubles.
  typedef double Pair __attribute__((vector_size(16)));
  // Each pair holds the first two entries of one row of other; the third column is summed
  // separately below.
  const Pair b0{other.m[0], other.m[1]}, b1{other.m[3], other.m[4]}, b2{other.m[6], other.m[7]};
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    const double a0 = m[i * 3], a1 = m[i * 3 + 1], a2 = m[i * 3 + 2];
    const Pair v = Pair{a0, a0} * b0 + Pair{a1, a1} * b1 + Pair{a2, a2} * b2;
    r.m[i * 3] = (float)v[0];
    r.m[i * 3 + 1] = (float)v[1];
    r.m[i * 3 + 2] = (float)(a0 * other.m[2] + a1 * other.m[5] + a2 * other.m[8]);
  }
  // Storing only now lets out be this matrix or other, since both are read until the last row is
  // done.
  out = r;
}

void Matrix3::SetRotationZ(float angle) {
  const float c = (float)std::cos((double)angle), s = (float)std::sin((double)angle);
  *this = Matrix3{{c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
}

// The product Rx(a) x Ry(b) written out, with the same layout as FixedRotationXY.
void Matrix3::SetRotationXY(float a, float b) {
  const double ca = std::cos((double)a), sa = std::sin((double)a);
  const double cb = std::cos((double)b), sb = std::sin((double)b);
  *this = Matrix3{{(float)cb, 0.0f, (float)sb, (float)(sa * sb), (float)ca, (float)(-sa * cb),
                   (float)(-ca * sb), (float)sa, (float)(ca * cb)}};
}

// Divides the adjugate by the determinant, which must not be zero. The cofactors are named by
// their place in the result, so they are already transposed. All are computed before the store, so
// src may be this matrix. For the diagonal 2, 4, 8, c00 is 32 and det 64, giving 0.5.
void Matrix3::SetInverseOf(const Matrix3& src) {
  const float* a = src.m;
  const double c00 = (double)a[4] * a[8] - (double)a[5] * a[7];
  const double c01 = (double)a[2] * a[7] - (double)a[1] * a[8];
  const double c02 = (double)a[1] * a[5] - (double)a[2] * a[4];
  const double c10 = (double)a[5] * a[6] - (double)a[3] * a[8];
  const double c11 = (double)a[0] * a[8] - (double)a[2] * a[6];
  const double c12 = (double)a[2] * a[3] - (double)a[0] * a[5];
  const double c20 = (double)a[3] * a[7] - (double)a[4] * a[6];
  const double c21 = (double)a[1] * a[6] - (double)a[0] * a[7];
  const double c22 = (double)a[0] * a[4] - (double)a[1] * a[3];
  const double det = a[0] * c00 + a[1] * c10 + a[2] * c20;
  const double inv = (float)(1.0 / det);
  *this = Matrix3{{(float)(c00 * inv), (float)(c01 * inv), (float)(c02 * inv), (float)(c10 * inv),
                   (float)(c11 * inv), (float)(c12 * inv), (float)(c20 * inv), (float)(c21 * inv),
                   (float)(c22 * inv)}};
}

// The axis must have length 1, because the formula does not normalise it. With axis (0, 0, 1) the
// result is that of SetRotationZ.
void Matrix3::SetAxisAngle(const Vec3& axis, float angle) {
  const double x = axis.x, y = axis.y, z = axis.z;
  const double c = std::cos((double)angle), s = std::sin((double)angle), t = 1.0 - c;
  m[0] = (float)(x * x + c * (1.0 - x * x));
  m[4] = (float)(y * y + c * (1.0 - y * y));
  m[8] = (float)(z * z + c * (1.0 - z * z));
  m[1] = (float)(x * y * t - s * z);
  m[3] = (float)(x * y * t + s * z);
  m[2] = (float)(x * z * t + s * y);
  m[6] = (float)(x * z * t - s * y);
  m[5] = (float)(y * z * t - s * x);
  m[7] = (float)(y * z * t + s * x);
}

// The offset is added as an integer after the conversion, so a large position loses no precision
// to float. A rotated x of 1.5 becomes 98304, then offset.x is added with wrapping.
void Matrix3::TransformToFixed(const Vec3& v, const FixedVec& offset, FixedVec& out) const {
  const double x = v.x, y = v.y, z = v.z;
  const int32_t ox = RoundToInt((float)((m[0] * x + m[1] * y + m[2] * z) * 65536.0));
  const int32_t oy = RoundToInt((float)((m[3] * x + m[4] * y + m[5] * z) * 65536.0));
  const int32_t oz = RoundToInt((float)((m[6] * x + m[7] * y + m[8] * z) * 65536.0));
  out = FixedVec{WrapAdd(ox, offset.x), WrapAdd(oy, offset.y), WrapAdd(oz, offset.z)};
}

FixedMatrix& Matrix3::ToFixed(FixedMatrix& out) const {
  for (int i = 0; i < 9; ++i) out.m[i] = FloatToFixed(m[i]);
  return out;
}

// Entries up to 65536 in size, as in a rotation, convert to float exactly; beyond 24 significant
// bits the low ones are rounded away.
void Matrix3::SetFromFixed(const FixedMatrix& f) {
  for (int i = 0; i < 9; ++i) m[i] = (float)f.m[i] * FixedToFloat;
}
