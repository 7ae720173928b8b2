/*
 * Gives each active shadow caster a texture and a world-to-texture matrix for the frame.
 * RenderShadowTextures drives it: fixed casters only go through SetupProjection, the others are
 * drawn into cells of one square atlas and then copied to textures of their own. For those, Render
 * has to run before DrawMeshes, which draws with the projection Render leaves in the caster. While
 * ShadowTexturesFailed is set, only the fixed casters are served.
 */
#include "graphics/shadow_textures.h"

#include <cmath>
#include <cstdio>

#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"
#include "graphics/vertex_shaders.h"

ShadowCaster ShadowCasterTable[ShadowCasterCount];
int ActiveCasterCount = 0, RenderedCasterCount = 0;
int ShadowTexturesFailed = 0;

// Null also covers a caster whose texture could not be made in the latest run, so a valid index
// alone is no promise of a texture.
Texture* GetShadowCasterTexture(int i) {
  if (i < 0 || i >= ActiveCasterCount || i >= ShadowCasterCount) return nullptr;
  return ShadowCasterTable[i].texture;
}

void ShadowCaster::DrawMeshes(ShadowCaster* c) {
  float colour[4] = {c->colour[0] / 255.0f, c->colour[1] / 255.0f, c->colour[2] / 255.0f, 1.0f};
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(84, colour, 1);
  // The element list may be shorter than the mesh list; meshes beyond its end draw element 0.
  for (size_t i = 0; i < c->meshes.size(); i++)
    if (c->meshes[i]) Mesh::DrawCaster(c->meshes[i], &c->projection, i < c->elements.size() ? c->elements[i] : 0);
  CurrentMaterial = nullptr;
}

void ShadowCaster::SetupProjection(ShadowCaster* c) {
  // MultiplyMatrix writes to its middle argument, so the projection is the inverse frame followed
  // by p: world to frame first, then the perspective.
  Matrix4 inverse = c->frame, p;
  InvertMatrix(&inverse);
  SetIdentityMatrix(&p);
  float t = tanf(c->angle);
  p.m[2][3] = t != 0.0f ? 1.0f / t : 0.0f;
  p.m[3][3] = 0.0f;
  MultiplyMatrix(&inverse, &c->projection, &p);
  // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1, hence half the scale
  // plus 0.5.
  c->textureMatrix = c->projection;
  ScaleMatrix(&c->textureMatrix, 0.5f, 0.5f, 1.0f);
  TranslateMatrix(&c->textureMatrix, 0.5f, 0.5f, 0.0f);
  c->texture = c->givenTexture;
}

static void Transform(const float in[4], const Matrix4& m, float out[4]) {
  for (int j = 0; j < 4; j++)
    out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

// Flattens the meshes onto the plane at baseHeight as seen from the light, then fits the result
// into the tile. The first mesh gives the frame its origin, so without it nothing is computed and
// the caster's matrices stay as they were.
void ShadowCaster::Render(ShadowCaster* c, int tileSize) {
  if (c->meshes.empty() || !c->meshes[0]) return;
  const float* light = c->lightPosition;
  float mx = c->meshes[0]->worldMatrix.m[3][0], my = c->meshes[0]->worldMatrix.m[3][1];
  float hx = mx - light[0], hy = my - light[1];
  float len2 = hx * hx + hy * hy;
  // With the light straight above the mesh there is no horizontal direction to normalise, so the
  // world x axis stands in.
  if (len2 <= 0.001f) {
    hx = 1.0f, hy = 0.0f;
  } else {
    float len = sqrtf(len2);
    hx /= len, hy /= len;
  }
  float lh = light[2] - c->baseHeight;
  // The frame's x axis points from the light to the mesh and its z unit is the light's height
  // above the base. In this frame the base plane is z = 0 and the light sits at z = 1.
  Matrix4 f{{{hx, hy, 0, 0}, {hy, -hx, 0, 0}, {0, 0, lh, 0}, {mx, my, c->baseHeight, 1}}};
  Matrix4 inverse = f;
  InvertMatrix(&inverse);
  float l4[4] = {light[0], light[1], light[2], 1.0f}, l[4];
  Transform(l4, inverse, l);
  Matrix4 p;
  SetIdentityMatrix(&p);
  // Projects along the light ray onto z = 0, with w = 1 - z. With the light at (-3, 0, 1), the
  // point (0, 0, 0.5) gets w = 0.5 and x = 1.5 / 0.5 = 3. Depth is 0.5 - 0.5z, which is 0.5 after
  // the divide for every point.
  p.m[2][0] = -l[0], p.m[2][1] = -l[1], p.m[2][2] = -0.5f, p.m[2][3] = -1.0f, p.m[3][2] = 0.5f;
  bool first = true;
  for (Mesh* mesh : c->meshes) {
    if (!mesh) continue;
    Matrix4 toFrame;
    MultiplyMatrix(&mesh->worldMatrix, &toFrame, &inverse);
    // The corners of each mesh's box are projected by hand with the same formula as p, to find how
    // far the shadow can reach. The first corner overwrites the bounds left from the previous
    // frame.
    for (int i = 0; i < 8; i++) {
      float corner[4] = {i & 1 ? mesh->boundsMin[0] : mesh->boundsMax[0], i & 2 ? mesh->boundsMin[1] : mesh->boundsMax[1],
                         i & 4 ? mesh->boundsMin[2] : mesh->boundsMax[2], 1.0f};
      float q[4];
      Transform(corner, toFrame, q);
      float w = 1.0f - q[2];
      if (w < 1e-4f) w = 1e-4f;  // at or above the light: as far out as it can be
      float s[3] = {(q[0] - l[0] * q[2]) / w, (q[1] - l[1] * q[2]) / w, (q[2] - l[2] * q[2]) / w};
      for (int k = 0; k < 3; k++) {
        if (first || s[k] < c->boundsMin[k]) c->boundsMin[k] = s[k];
        if (first || s[k] > c->boundsMax[k]) c->boundsMax[k] = s[k];
      }
      first = false;
    }
  }
  // The factor is 16/13, so the shadow covers 13/16 of the tile and leaves a border. Bounds of -2
  // to 4 have a half size of 3, ex becomes 3.69, and the ends land at -0.8125 and 0.8125. In a
  // 32-texel tile that is a border of 3 texels.
  float ex = (c->boundsMax[0] - c->boundsMin[0]) / 2 * 1.2307693f;
  float ey = (c->boundsMax[1] - c->boundsMin[1]) / 2 * 1.2307693f;
  // A shadow with no extent along an axis would otherwise divide by zero below.
  if (ex < 1e-4f) ex = 1e-4f;
  if (ey < 1e-4f) ey = 1e-4f;
  Matrix4 s;
  SetScaleMatrix(&s, 1.0f / ex, 1.0f / ey, 1.0f);
  s.m[3][0] = 0.1875f - (c->boundsMin[0] / ex + 1.0f);
  s.m[3][1] = 0.1875f - (c->boundsMin[1] / ey + 1.0f);
  MultiplyMatrix(&inverse, &c->projection, &p);
  MultiplyMatrix(&c->projection, &c->projection, &s);
  c->textureMatrix = c->projection;
  // Texture v runs downwards, so y is flipped. The offsets also move the lookup by 1.5 texels in u
  // and 1 in v.
  ScaleMatrix(&c->textureMatrix, 0.5f, -0.5f, 1.0f);
  TranslateMatrix(&c->textureMatrix, 1.5f / tileSize + 0.5f, 1.0f / tileSize + 0.5f, 0.0f);
}

// The named render target of this side, found or made; null when it cannot be had.
static Texture* ShadowTarget(char first, int tileSize, int side) {
  char name[32];
  snprintf(name, sizeof name, "0~!SHTX%d", tileSize);
  // The first character tells targets of one tile size apart: '2' with 64 gives "2~!SHTX64".
  // Digits name the atlas and its half copy, letters the casters' own textures.
  name[0] = first;
  Texture* t = FindTexture(name);
  if (!t && CreateTexture(name, side, side, 0, &t, 1, 1, 0) != 0) t = nullptr;
  if (t && !t->texture) t = nullptr;
  if (!t) ShadowTexturesFailed = 1;
  return t;
}

// One quad over the whole target showing the source's rectangle (u0, v0)-(u1, v1).
static void CopyInto(Texture* target, Texture* source, float side, float u0, float v0, float u1, float v1) {
  SetRenderTexture(target, 0);
  BeginFrame();
  SetScreenMaterial(nullptr);
  BindTexture(0, source);
  int a = AddScreenVertexPixels(0, 0, u0, v0, 0xFFFFFFFF), b = AddScreenVertexPixels(side, 0, u1, v0, 0xFFFFFFFF),
      c = AddScreenVertexPixels(0, side, u0, v1, 0xFFFFFFFF), d = AddScreenVertexPixels(side, side, u1, v1, 0xFFFFFFFF);
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(b, d, c);
  // The quad must be drawn while this target is still set, before the next copy selects another
  // one.
  FlushScreenBatch();
}

void RenderShadowTextures(int count, int halfCopy, int tileSize) {
  if (count > ShadowCasterCount) count = ShadowCasterCount;
  if (count < 0) count = 0;
  if (HazeEffect) SetFogColourMode(0);
  RenderedCasterCount = 0;
  for (int i = 0; i < count; i++) {
    if (!ShadowCasterTable[i].fixedTexture) RenderedCasterCount++;
    // Cleared up front, so an early return leaves null here and not the texture of an earlier
    // frame.
    ShadowCasterTable[i].texture = nullptr;
  }
  ActiveCasterCount = count;
  // Five casters with a tile size of 64 use 4 cells per row. Without the half copy a cell is 256
  // and the atlas 1024, reduced 4:1 in one step. With it they are 128 and 512, and the reduction
  // to 64 takes two steps of 2:1.
  int perRow = RenderedCasterCount == 1 ? 1 : RenderedCasterCount <= 4 ? 2 : 4;
  int cell = tileSize * (halfCopy ? 2 : 4), side = perRow * cell;
  // Done before the atlas is asked for, so fixed casters work even when no render target can be
  // had.
  for (int i = 0; i < count; i++)
    if (ShadowCasterTable[i].fixedTexture) ShadowCaster::SetupProjection(&ShadowCasterTable[i]);
  Texture* atlas = ShadowTexturesFailed || RenderedCasterCount == 0
                       ? nullptr
                       : ShadowTarget((char)('0' + perRow), tileSize, side);
  if (!atlas) {
    if (HazeEffect) SetFogColourMode(1);  // nothing rendered: the scene's fog stays
    return;
  }
  SetRenderTexture(atlas, 0);
  // White is the unshadowed state: it remains wherever no silhouette is drawn.
  ClearScreen(0xFFFFFFFF, 0, 1);
  BeginFrame();
  SetRenderStateCached(RS_ZENABLE, 0);
  FlushStateCache();
  SelectVertexShader(14, 0, 0);
  // i counts cells while next walks the table past fixed casters. If only caster 1 of three is
  // fixed, cells 0 and 1 belong to casters 0 and 2. The copy loop below repeats this walk, so both
  // must skip alike.
  int next = 0;
  for (int i = 0; i < RenderedCasterCount; i++) {
    while (ShadowCasterTable[next].fixedTexture) next++;
    ShadowCaster* c = &ShadowCasterTable[next++];
    SetViewportRect((i % perRow) * cell, (i / perRow) * cell, cell, cell);
    ShadowCaster::Render(c, tileSize);
    ShadowCaster::DrawMeshes(c);
  }
  Texture* source = atlas;
  // If the half target cannot be made, ShadowTarget sets the failure flag, the copy loop does not
  // run and the rendered casters keep null textures.
  if (halfCopy) {
    Texture* half = ShadowTarget((char)('0' + perRow / 2), tileSize, side / 2);
    if (half) {
      CopyInto(half, atlas, (float)(side / 2), 0, 0, 1, 1);
      source = half;
    }
  }
  next = 0;
  for (int j = 0; j < RenderedCasterCount && !ShadowTexturesFailed; j++) {
    while (ShadowCasterTable[next].fixedTexture) next++;
    ShadowCaster* c = &ShadowCasterTable[next++];
    Texture* t = ShadowTarget((char)('A' + j), tileSize, tileSize);
    c->texture = t;
    if (!t) break;
    // Cells are addressed as fractions of the grid, so the same numbers fit the atlas and its half
    // copy. With 4 per row, j = 5 reads 0.25 to 0.5 in both directions.
    float b = (float)perRow;
    CopyInto(t, source, (float)tileSize, (j % perRow) / b, (j / perRow) / b, (j % perRow + 1) / b, (j / perRow + 1) / b);
  }
  // The back buffer, depth test and fog mode changed above are put back here for the drawing that
  // follows.
  RestoreBackBuffer();
  BeginFrame();
  SetRenderStateCached(RS_ZENABLE, 1);
  if (HazeEffect) SetFogColourMode(1);
  FlushStateCache();
}
