// The projection matrices and the inverse that the rendering layer makes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/matrices.h"

namespace {

TEST(ProjectionMatrices, PerspectiveFromTheVerticalFieldOfView) {
  Matrix4 m;
  memset(&m, 0x7F, sizeof m);
  BuildPerspectiveMatrix(&m, 1.0f, 101.0f, 4.0f, 3.0f);  // aspect 4:3, field of view 3 radians
  const float y = 1.0f / std::tan(1.5f);
  EXPECT_FLOAT_EQ(m.m[1][1], y);
  EXPECT_FLOAT_EQ(m.m[0][0], y * 0.75f);
  EXPECT_FLOAT_EQ(m.m[2][2], 101.0f / 100.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], -101.0f / 100.0f);
  EXPECT_EQ(m.m[2][3], 1.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);
  EXPECT_EQ(m.m[0][1], 0.0f);
  EXPECT_EQ(m.m[3][0], 0.0f);
}

TEST(ProjectionMatrices, OrthographicBox) {
  Matrix4 m;
  memset(&m, 0x7F, sizeof m);
  BuildOrthoMatrix(&m, 8.0f, 4.0f, 10.0f, 110.0f);
  const float expected[4][4] = {{0.25f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {0, 0, -0.1f, 1}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_FLOAT_EQ(m.m[i][j], expected[i][j]) << i << j;
  // The near plane maps to depth 0, the far one to 1.
  EXPECT_NEAR(10.0f * m.m[2][2] + m.m[3][2], 0.0f, 1e-6f);
  EXPECT_NEAR(110.0f * m.m[2][2] + m.m[3][2], 1.0f, 1e-6f);
}

// An inverse either is one or is not written: no infinities, no NaN.
TEST(ProjectionMatrices, InverseFailsWithoutTouchingItsOutput) {
  Matrix4 tiny{};
  tiny.m[0][0] = tiny.m[1][1] = tiny.m[2][2] = tiny.m[3][3] = 1e-12f;  // determinant underflows to 0
  Matrix4 nearlySingular{};
  nearlySingular.m[0][0] = nearlySingular.m[1][1] = 1e-20f;  // determinant 1e-40, its inverse overflows
  nearlySingular.m[2][2] = nearlySingular.m[3][3] = 1.0f;
  Matrix4 flat{};
  SetIdentityMatrix(&flat);
  flat.m[2][0] = flat.m[2][1] = flat.m[2][2] = 0.0f;  // a zero row
  Matrix4 withNaN{};
  SetIdentityMatrix(&withNaN);
  withNaN.m[1][2] = std::nanf("");
  for (const Matrix4* bad : {&tiny, &nearlySingular, &flat, &withNaN}) {
    Matrix4 out;
    SetScaleMatrix(&out, 5, 6, 7);
    EXPECT_EQ(InvertMatrixInto(&out, bad), 0);
    EXPECT_EQ(out.m[0][0], 5.0f);
    EXPECT_EQ(out.m[2][2], 7.0f);
    Matrix4 inPlace = *bad;
    InvertMatrix(&inPlace);
    EXPECT_EQ(memcmp(&inPlace, bad, sizeof inPlace), 0);
  }
  // A general matrix: the product with its inverse is the identity.
  Matrix4 a{{{2, 0.5f, 0, 0}, {-1, 3, 0.25f, 0}, {0, 1, 4, 0}, {7, -3, 2, 1}}}, inverse, product;
  ASSERT_EQ(InvertMatrixInto(&inverse, &a), 1);
  MultiplyMatrix(&inverse, &product, &a);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
}

}  // namespace
