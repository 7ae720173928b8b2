/*
 * Builds, combines and inverts 4 x 4 matrices in storage the caller provides. A product a x b
 * applies a first and b second, so a chain such as world, view, projection reads from left to
 * right. The Set and Build functions overwrite the whole matrix, while ScaleMatrix and
 * TranslateMatrix add a step after the transform already there. Inversion writes its result only
 * when it is finite.
 */
#include "graphics/matrices.h"

#include <cmath>
#include <cstring>

void CopyMatrix(Matrix4* dst, const Matrix4* src) { memcpy(dst, src, sizeof *dst); }
void AssignMatrix(Matrix4* dst, const Matrix4* src) { memcpy(dst, src, sizeof *dst); }

void MultiplyMatrix(const Matrix4* a, Matrix4* out, const Matrix4* b) {
  // The product is collected in r because later elements still read a and b, which out may
  // overlay.
  Matrix4 r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
}

void SetIdentityMatrix(Matrix4* m) {
  memset(m, 0, sizeof *m);
  for (int i = 0; i < 4; i++) m->m[i][i] = 1.0f;
}

void SetScaleMatrix(Matrix4* m, float x, float y, float z) {
  memset(m, 0, sizeof *m);
  m->m[0][0] = x;
  m->m[1][1] = y;
  m->m[2][2] = z;
  m->m[3][3] = 1.0f;
}

// Same as m x scale, so an existing translation is scaled too: 3 along x scaled by 2 becomes 6.
void ScaleMatrix(Matrix4* m, float x, float y, float z) {
  for (int i = 0; i < 4; i++) {
    m->m[i][0] *= x;
    m->m[i][1] *= y;
    m->m[i][2] *= z;
  }
}

// Same as m x translation. In an affine matrix the fourth column is 0, 0, 0, 1, so only the fourth
// row changes; a matrix from BuildPerspectiveMatrix changes in its third row instead.
void TranslateMatrix(Matrix4* m, float x, float y, float z) {
  for (int i = 0; i < 4; i++) {
    m->m[i][0] += x * m->m[i][3];
    m->m[i][1] += y * m->m[i][3];
    m->m[i][2] += z * m->m[i][3];
  }
}

void TransposeMatrix(Matrix4* m) {
  // j starts past the diagonal, so a pair is swapped once and not swapped back.
  for (int i = 0; i < 4; i++)
    for (int j = i + 1; j < 4; j++) {
      float t = m->m[i][j];
      m->m[i][j] = m->m[j][i];
      m->m[j][i] = t;
    }
}

int InvertMatrixInto(Matrix4* dst, const Matrix4* src) {
  // inv first collects the transposed cofactors, with the source read as a[4 * row + column], and
  // is then divided by the determinant. For a scale of 2, 4, 5, inv[0] is 20 and det 40, giving
  // 0.5.
  const float* a = &src->m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (det == 0.0f || !std::isfinite(det)) return 0;
  float r = 1.0f / det;
  // A nearly singular matrix can still overflow: nothing but finite numbers is written.
  for (int i = 0; i < 16; i++) {
    inv[i] *= r;
    if (!std::isfinite(inv[i])) return 0;
  }
  // Copied only after the sixteen values have passed, so a failure leaves dst whole, and dst may
  // be src.
  memcpy(&dst->m[0][0], inv, sizeof inv);
  return 1;
}

void InvertMatrix(Matrix4* m) {
  Matrix4 r;
  if (InvertMatrixInto(&r, m)) *m = r;
}

void BuildPerspectiveMatrix(Matrix4* m, float nearZ, float farZ, float w, float h) {
  // Left-handed perspective with vertical field h (radians) and aspect w / h.
  float yScale = 1.0f / tanf(h * 0.5f);
  float xScale = yScale / (w / h);
  memset(m, 0, sizeof *m);
  m->m[0][0] = xScale;
  m->m[1][1] = yScale;
  // Depth runs from 0 at nearZ to 1 at farZ after division by the fourth coordinate, which m[2][3]
  // sets to z. With 1 and 101 the two terms are 1.01 and -1.01: z = 101 gives 101, divided by 101.
  // farZ must differ from nearZ.
  m->m[2][2] = farZ / (farZ - nearZ);
  m->m[2][3] = 1.0f;
  m->m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

// The box is centred on the view axis: x from -w / 2 to w / 2 becomes -1 to 1. The fourth
// coordinate stays 1, so depth is linear from 0 to 1.
void BuildOrthoMatrix(Matrix4* m, float w, float h, float nearZ, float farZ) {
  memset(m, 0, sizeof *m);
  m->m[0][0] = 2.0f / w;
  m->m[1][1] = 2.0f / h;
  m->m[2][2] = 1.0f / (farZ - nearZ);
  m->m[3][2] = -nearZ / (farZ - nearZ);
  m->m[3][3] = 1.0f;
}
