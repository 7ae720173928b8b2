// Shadow casters: each one's silhouette is drawn into a tile of one atlas
// render target and copied into the caster's own texture, which shadowed
// meshes then project through the caster's texture matrix.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/matrices.h"

struct Mesh;
struct Texture;

struct ShadowCaster {
  float lightPosition[3];
  float baseHeight;
  std::vector<Mesh*> meshes;
  std::vector<int32_t> elements;  // element drawn for each mesh, in list order
  uint8_t colour[3];
  uint8_t fixedTexture;  // no rendering: the given texture is used
  Matrix4 frame;         // frame of a fixed-texture caster
  Texture* givenTexture;
  float angle;  // half angle of a fixed-texture caster's projection
  float boundsMin[3];
  float boundsMax[3];
  Matrix4 projection;     // world to the caster's clip space
  Matrix4 textureMatrix;  // world to the caster's texture
  Texture* texture;       // this frame's texture; null when none

  static void DrawMeshes(ShadowCaster* caster);
  static void SetupProjection(ShadowCaster* caster);
  static void Render(ShadowCaster* caster, int tileSize);
};

enum { ShadowCasterCount = 32 };
extern ShadowCaster ShadowCasterTable[ShadowCasterCount];
extern int ActiveCasterCount, RenderedCasterCount;
extern int ShadowTexturesFailed;

void RenderShadowTextures(int count, int halfCopy, int tileSize);
Texture* GetShadowCasterTexture(int i);
