/*
 * Turns a light's colours and direction, with the current world, view and projection matrices,
 * into vertex shader constants. The plain Apply writes c0-c3 and c6-c10 and makes its light the
 * current one; the projected Apply runs it first, then chooses a strip of the light-map atlas,
 * writes that strip's texture matrix and limits, and replaces c10. The matrices must be set before
 * either call. Build makes the atlas textures, and the tile stored by Apply selects among them.
 */
#include "graphics/lights.h"

#include <cmath>
#include <cstdio>

#include "graphics/d3d_device.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "platform/gpu_types.h"

Matrix4 LightTransform, WorldViewProjection;
Light DefaultLight;
Light* CurrentLight = nullptr;
float EnvMapScale = 1.0f, EnvMapRotation = 0.0f, EnvMapLevel = 1.0f;

void SetLightVector(float* v, float x, float y, float z, float w) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

int ClampTo5Bits(int v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

static void SetConstants(int reg, const void* data, int count) {
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(reg, data, count);
}

static void Normalise3(float* v) {
  float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int j = 0; j < 3; j++) v[j] = len > 0.0f ? v[j] / len : 0.0f;
}

// With row vectors, the factors of one result coordinate stand in a column; transposing puts one
// column in each register, so a vertex is transformed by four dot products.
static void WriteTransposed(int reg, const Matrix4& m) {
  Matrix4 t = m;
  TransposeMatrix(&t);
  SetConstants(reg, &t, 4);
}

Light::Light() {
  SetLightVector(sunColour, 1.0f, 1.0f, 1.0f, 0.0f);
  SetLightVector(secondColour, 0.25f, 0.25f, 0.25f, 0.0f);
  SetLightVector(groundFactor, 1.0f, 1.0f, 1.0f, 1.0f);
  SetLightVector(skyColour, 0.2f, 0.0f, 0.1f, 1.0f);
  direction[0] = -0.70710677f;
  direction[1] = 0.0f;
  direction[2] = 0.70710677f;
  // These two are shared globals, so constructing a light at any time resets them to identity.
  SetIdentityMatrix(&LightTransform);
  SetIdentityMatrix(&WorldViewProjection);
}

void Light::Apply() {
  float c[5][4];
  for (int i = 0; i < 4; i++) c[0][i] = sunColour[i];
  for (int i = 0; i < 4; i++) c[1][i] = LightTransform.m[2][i] + LightTransform.m[3][i];
  float a[4] = {groundFactor[0] * skyColour[0], groundFactor[1] * skyColour[1], groundFactor[2] * skyColour[2],
                groundFactor[3]};
  // c8 gets the middle of the ground and sky colours and c9 half their difference, so c8 + c9 is
  // sky and c8 - c9 ground. Sky 0.8 with factor 0.5 gives ground 0.4, so c8 is 0.6 and c9 0.2.
  for (int i = 0; i < 4; i++) {
    float b = skyColour[i] - a[i];
    c[3][i] = b / 2;
    c[2][i] = a[i] + b / 2;
  }
  for (int j = 0; j < 3; j++)
    c[4][j] = direction[0] * LightTransform.m[0][j] + direction[1] * LightTransform.m[1][j] +
              direction[2] * LightTransform.m[2][j] + LightTransform.m[3][j];
  Normalise3(c[4]);
  c[4][3] = 0.0f;
  Matrix4 wv;
  MultiplyMatrix(&WorldMatrix, &wv, &ViewMatrix);
  MultiplyMatrix(&wv, &WorldViewProjection, &ProjectionMatrix);
  SetConstants(6, c, 5);
  WriteTransposed(0, WorldViewProjection);
  CurrentLight = this;
}

Texture* Light::ProjectedFrameTexture() const {
  if (!projects_) return nullptr;
  const ProjectedLight* p = static_cast<const ProjectedLight*>(this);
  return p->atlas ? p->atlas->TileTexture(p->tile) : nullptr;
}

void EyePositionInObjectSpace(float out[4]) {
  Matrix4 wv;
  MultiplyMatrix(&WorldMatrix, &wv, &ViewMatrix);
  InvertMatrix(&wv);
  for (int i = 0; i < 4; i++) out[i] = wv.m[3][i];
}

void WriteReflectionMatrix(const Matrix4& t) {
  Matrix4 r = WorldMatrix;
  r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
  MultiplyMatrix(&r, &r, &t);
  WriteTransposed(31, r);
}

void ProjectedLight::Apply() {
  Light::Apply();
  float f[3] = {projectionDirection[0], projectionDirection[1], projectionDirection[2]};
  Normalise3(f);
  // s is level and at right angles to f, and u is s x f: the default (0, 1, 0) gives s (1, 0, 0)
  // and u (0, 0, 1).
  float s[3] = {f[1], -f[0], 0.0f};
  Normalise3(s);
  float u[3] = {-f[2] * f[0], -f[2] * f[1], f[0] * f[0] + f[1] * f[1]};
  Normalise3(u);
  float size = atlas && atlas->tileSize ? (float)atlas->tileSize : 1.0f;
  float e = size * sideScale, h = size * forwardScale;
  float c16[4] = {0, 0, 1, 1}, c17[4] = {1, 1, 1, 1};
  Matrix4 texture;
  SetIdentityMatrix(&texture);
  if (atlas && atlas->count > 0 && atlas->advance > 0 && atlas->stripsPerTile > 0) {
    const LightMapAtlas& a = *atlas;
    // Stepping back half the overlap keeps the point at least that far from both ends of its
    // strip; below row 0 it wraps to the image's end. With 1000 rows, tiles of 256 and overlap 64,
    // advance is 192: position 0.5 gives r 468, strip 2 and along0 (468 - 384 + 32) / 256, about
    // 0.45.
    float r = fmaxf((float)a.rows * position, 0.0f) - (float)(a.overlap / 2);
    if (r < 0.0f) r += (float)a.rows;
    int strip = (int)r / a.advance;
    tile = strip / a.stripsPerTile;
    column = strip % a.stripsPerTile;
    float across0 = ((float)column + lateral) / (float)a.stripsPerTile;
    float along0 = (r - (float)(strip * a.advance) + (float)(a.overlap / 2)) / (float)a.tileSize;
    Matrix4 m;
    SetIdentityMatrix(&m);
    // m leads from tile coordinates to the world, with the object's origin at (across0, along0).
    // Multiplied by WorldInverse and then inverted, it takes object positions to tile coordinates.
    for (int j = 0; j < 3; j++) {
      m.m[0][j] = e * s[j];
      m.m[1][j] = h * f[j];
      m.m[2][j] = u[j];
      m.m[3][j] = WorldMatrix.m[3][j] - along0 * h * f[j] - across0 * e * s[j];
    }
    MultiplyMatrix(&m, &texture, &WorldInverse);
    InvertMatrix(&texture);
    // Half a texel inside the strip's edges, so that filtering there does not blend in the
    // neighbouring strip: column 2 of 4 in a 256 tile gives about 0.502 to 0.748.
    c16[0] = (float)column / (float)a.stripsPerTile + 0.5f / (float)a.tileSize;
    c16[2] = 0.0f;
    c17[0] = (float)(column + 1) / (float)a.stripsPerTile - 0.5f / (float)a.tileSize;
    c17[2] = 0.0f;
  }
  WriteTransposed(12, texture);
  SetConstants(16, c16, 1);
  SetConstants(17, c17, 1);
  float eye[4];
  EyePositionInObjectSpace(eye);
  SetConstants(30, eye, 1);
  Matrix4 t;
  SetIdentityMatrix(&t);
  // Takes reflection components from -1..1 to 0..1, mirrored: with scale 1 and rotation 0, x = 1
  // gives 0. EnvMapRotation is used as a matrix element, not as an angle.
  t.m[0][0] = t.m[1][1] = -0.5f * EnvMapScale;
  t.m[0][1] = 0.5f * EnvMapRotation;
  t.m[1][0] = -0.5f * EnvMapRotation;
  t.m[2][2] = -2.0f;
  t.m[3][0] = 0.5f, t.m[3][1] = 0.5f, t.m[3][2] = 0.2f, t.m[3][3] = 1.0f;
  WriteReflectionMatrix(t);
  float c35[4] = {0.5f, 0.5f, 1.0f, 1.0f}, c36[4] = {0, 0, 0, reflectionStrength};
  SetConstants(35, c35, 1);
  SetConstants(36, c36, 1);
  float d[3];
  for (int j = 0; j < 3; j++)
    d[j] = direction[0] * WorldInverse.m[0][j] + direction[1] * WorldInverse.m[1][j] + direction[2] * WorldInverse.m[2][j];
  Normalise3(d);
  float c10[4] = {d[0], d[1], d[2], 0.0f};
  SetConstants(10, c10, 1);
}

LightMapAtlas::LightMapAtlas() {}

LightMapAtlas::~LightMapAtlas() { Free(); }

void LightMapAtlas::Free() {
  for (int i = 0; i < count; i++) DeleteTexture(textures[i]);
  delete[] textures;
  textures = nullptr;
  count = 0;
}

Texture* LightMapAtlas::TileTexture(int i) const {
  if (count <= 0 || !textures) return nullptr;
  return textures[i < 0 ? 0 : i >= count ? count - 1 : i];
}

void LightMapAtlas::Build(int halfRange, int imageWidth, int imageRows, const uint8_t* pixels, int size, int shared) {
  Free();
  tileSize = size;
  overlap = shared;
  width = imageWidth;
  rows = imageRows;
  // An image wider than a tile, or a strip no longer than its overlap, makes no atlas.
  if (!pixels || imageWidth <= 0 || imageRows <= 0 || size <= 0 || imageWidth > size || shared < 0 || shared >= size) {
    stripsPerTile = advance = stripCount = 0;
    return;
  }
  stripsPerTile = size / imageWidth;
  advance = size - shared;
  // Equals rows / advance rounded up: 1000 rows at 192 give 6 strips, which fill 2 tiles at 4
  // strips each.
  stripCount = (size + imageRows - shared - 1) / advance;
  int tiles = (stripCount + stripsPerTile - 1) / stripsPerTile;
  textures = new Texture*[tiles]();
  for (int i = 0; i < tiles; i++) {
    char name[24];
    snprintf(name, sizeof name, "!!LMAP%02d", i);
    Texture* t = nullptr;
    CreateTexture(name, size, size, FMT_A1R5G5B5, &t, 0, 1, 0);
    textures[i] = t;
    count = i + 1;
    GpuLockedRect locked;
    if (!t || !t->texture || t->texture->LockRect(0, &locked, nullptr, 0) != GPU_OK) continue;
    for (int j = 0; j < stripsPerTile; j++) {
      int strip = i * stripsPerTile + j;
      for (int y = 0; y < size; y++) {
        // Rows past the end continue from row 0, so the image closes into a loop; this also fills
        // the last tile's strips beyond stripCount.
        int source = (strip * advance + y) % imageRows;
        uint16_t* out = (uint16_t*)((uint8_t*)locked.pBits + (size_t)y * locked.Pitch) + j * imageWidth;
        const uint8_t* in = pixels + (size_t)source * imageWidth * 4;
        for (int x = 0; x < imageWidth; x++, in += 4) {
          // With halfRange, 0 to 127 spans the whole 5-bit range and brighter values saturate: 100
          // becomes 25 instead of 12. The alpha bit stays 0.
          int r = halfRange ? ClampTo5Bits(in[0] / 4) : in[0] / 8;
          int g = halfRange ? ClampTo5Bits(in[1] / 4) : in[1] / 8;
          int b = halfRange ? ClampTo5Bits(in[2] / 4) : in[2] / 8;
          out[x] = (uint16_t)(r << 10 | g << 5 | b);
        }
      }
    }
    t->texture->UnlockRect(0);
  }
}
