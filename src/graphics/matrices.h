// 4 x 4 matrices in row-vector layout: a point is a row vector multiplied on
// the left, the translation is in the fourth row.
#pragma once

struct Matrix4 {
  float m[4][4];
};

void CopyMatrix(Matrix4* dst, const Matrix4* src);
void AssignMatrix(Matrix4* dst, const Matrix4* src);
void MultiplyMatrix(const Matrix4* a, Matrix4* out, const Matrix4* b);  // out = a x b; out may be a or b
void SetIdentityMatrix(Matrix4* m);
void SetScaleMatrix(Matrix4* m, float x, float y, float z);
void ScaleMatrix(Matrix4* m, float x, float y, float z);
void TranslateMatrix(Matrix4* m, float x, float y, float z);
void TransposeMatrix(Matrix4* m);
// A singular matrix is left as it was.
void InvertMatrix(Matrix4* m);
// 1 when inverted; a singular source leaves dst as it was and gives 0.
int InvertMatrixInto(Matrix4* dst, const Matrix4* src);
// Left-handed perspective: vertical field of view h (radians), aspect w / h.
void BuildPerspectiveMatrix(Matrix4* m, float nearZ, float farZ, float w, float h);
// Left-handed orthographic projection of a w x h box from nearZ to farZ.
void BuildOrthoMatrix(Matrix4* m, float w, float h, float nearZ, float farZ);
