/*
 * Holds the current transforms on the processor side and passes each change on to the device, if
 * there is one. The setters store first and send afterwards, so the matrices can be read, and sent
 * again by ReapplyTransforms, whatever the device's state. SetWorldMatrix also keeps WorldInverse
 * in step and reuses the last computed inverse when the same matrix comes back.
 */
#include "graphics/transforms.h"

#include <cstring>

#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"

static Matrix4 Identity() {
  Matrix4 m;
  SetIdentityMatrix(&m);
  return m;
}

Matrix4 WorldMatrix = Identity(), WorldInverse = Identity(), ViewMatrix = Identity(), ProjectionMatrix = Identity();
float ProjectionWidthFactor = 0.7853975f, ProjectionNear = 10.0f, ProjectionFar = 1000.0f;
int WorldInverseCount = 0;
static Matrix4 LastInverted = Identity(), LastInverse = Identity();

static void SendTransform(uint32_t which, const Matrix4& m) {
  if (!D3DDevice) return;
  GpuMatrix g;
  memcpy(&g, &m, sizeof g);
  D3DDevice->SetTransform(which, &g);
}

void SetProjection(float widthFactor, float nearZ, float farZ) {
  ProjectionWidthFactor = widthFactor;
  ProjectionNear = nearZ;
  ProjectionFar = farZ;
  BuildPerspectiveMatrix(&ProjectionMatrix, nearZ, farZ, 1.0f, 1.0f);
  // The viewport must be set before this call, since its shape goes into the vertical scale. A
  // width factor of 1 at 640 x 480 gives 2 across and 2 * 640 / 480 = 2.67 down; a zero height
  // counts as 1.
  float h = CurrentViewport.Height ? (float)CurrentViewport.Height : 1.0f;
  ProjectionMatrix.m[0][0] = 2.0f / widthFactor;
  ProjectionMatrix.m[1][1] = 2.0f / widthFactor * (float)CurrentViewport.Width / h;
  SendTransform(TS_PROJECTION, ProjectionMatrix);
}

void SetViewMatrix(const Matrix4* m) {
  if (m)
    ViewMatrix = *m;
  else
    SetIdentityMatrix(&ViewMatrix);
  SendTransform(TS_VIEW, ViewMatrix);
}

// Compares the first three columns of all four rows, so a difference in the last row also counts
// as a new matrix. A NaN equals nothing and forces a new inverse.
static int SameRotation(const Matrix4& a, const Matrix4& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 3; j++)
      if (a.m[i][j] != b.m[i][j]) return 0;
  return 1;
}

void SetWorldMatrix(const Matrix4* m) {
  if (!m) {
    SetIdentityMatrix(&WorldMatrix);
    SetIdentityMatrix(&WorldInverse);
  } else {
    WorldMatrix = *m;
    if (SameRotation(*m, LastInverted)) {
      WorldInverse = LastInverse;
    } else {
      LastInverted = *m;
      LastInverse = *m;
      InvertMatrix(&LastInverse);
      WorldInverseCount++;
      WorldInverse = LastInverse;
    }
  }
  SendTransform(TS_WORLD, WorldMatrix);
}

// Leaves the cached pair alone, so returning to the previous world matrix still needs no new
// inverse.
void ResetWorldTransform() {
  SetIdentityMatrix(&WorldMatrix);
  SetIdentityMatrix(&WorldInverse);
  SendTransform(TS_WORLD, WorldMatrix);
}

void ReapplyTransforms() {
  SendTransform(TS_VIEW, ViewMatrix);
  SendTransform(TS_PROJECTION, ProjectionMatrix);
}
