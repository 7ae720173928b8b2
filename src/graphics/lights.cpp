#include "graphics/lights.h"

#include <cmath>

#include "graphics/d3d_device.h"
#include "graphics/transforms.h"

Matrix4 LightTransform, WorldViewProjection;
Light DefaultLight;
Light* CurrentLight = nullptr;

void SetLightVector(float* v, float x, float y, float z, float w) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

Light::Light() {
  SetLightVector(sunColour, 1.0f, 1.0f, 1.0f, 0.0f);
  SetLightVector(secondColour, 0.25f, 0.25f, 0.25f, 0.0f);
  SetLightVector(groundFactor, 1.0f, 1.0f, 1.0f, 1.0f);
  SetLightVector(skyColour, 0.2f, 0.0f, 0.1f, 1.0f);
  direction[0] = -0.70710677f;
  direction[1] = 0.0f;
  direction[2] = 0.70710677f;
  SetIdentityMatrix(&LightTransform);
  SetIdentityMatrix(&WorldViewProjection);
}

void Light::Apply() {
  float c[5][4];
  for (int i = 0; i < 4; i++) c[0][i] = sunColour[i];
  for (int i = 0; i < 4; i++) c[1][i] = LightTransform.m[2][i] + LightTransform.m[3][i];
  float a[4] = {groundFactor[0] * skyColour[0], groundFactor[1] * skyColour[1], groundFactor[2] * skyColour[2],
                groundFactor[3]};
  for (int i = 0; i < 4; i++) {
    float b = skyColour[i] - a[i];
    c[3][i] = b / 2;
    c[2][i] = a[i] + b / 2;
  }
  float d[3];
  for (int j = 0; j < 3; j++)
    d[j] = direction[0] * LightTransform.m[0][j] + direction[1] * LightTransform.m[1][j] +
           direction[2] * LightTransform.m[2][j] + LightTransform.m[3][j];
  float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int j = 0; j < 3; j++) c[4][j] = len > 0.0f ? d[j] / len : 0.0f;
  c[4][3] = 0.0f;
  Matrix4 wv;
  MultiplyMatrix(&WorldMatrix, &wv, &ViewMatrix);
  MultiplyMatrix(&wv, &WorldViewProjection, &ProjectionMatrix);
  Matrix4 t = WorldViewProjection;
  TransposeMatrix(&t);
  if (D3DDevice) {
    D3DDevice->SetVertexShaderConstant(6, c, 5);
    D3DDevice->SetVertexShaderConstant(0, &t, 4);
  }
  CurrentLight = this;
}
