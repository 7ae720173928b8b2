// The vertex shader and texture stages of each mesh part's lit draw.
#include "graphics/d3d_device.h"
#include "frame/config_shared_values.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/mesh_passes.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/shadow_textures.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_shaders.h"

// Sets up shader, textures and stage states for one lit draw of a mesh part.
// MeshPart::SetupLighting picks one of several paths from the material, the number of shadow
// casters and the multitexture mode, with helpers for projected light, reflections and shadow
// textures. It records in layersUsed how many casters the draw takes in, and that number decides
// whether the colour may be doubled. Its paths end by flushing the state cache, unless there is no
// material at all.
void SetStageOneModulate() {
  SetStageStateCached(1, TSS_COLOROP, TOP_MODULATE);
  SetStageStateCached(1, TSS_COLORARG1, TA_CURRENT);
  SetStageStateCached(1, TSS_COLORARG2, TA_TEXTURE);
  SetStageStateCached(1, TSS_ALPHAOP, TOP_SELECTARG1);
  SetStageStateCached(1, TSS_ALPHAARG1, TA_CURRENT);
}

void SetShadowTextureStage(int stage, int caster) {
  // A caster outside the table leaves the stage as it was.
  if (caster < 0 || caster >= ShadowCasterCount) return;
  const ShadowCaster& c = ShadowCasterTable[caster];
  BindTexture(stage, c.texture);
  Matrix4 m;
  MultiplyMatrix(&WorldMatrix, &m, &c.textureMatrix);
  TransposeMatrix(&m);
  // Each matrix fills four constants, so stage 0 uses 80 to 83 and stage 1 uses 84 to 87 without
  // overlap.
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(stage == 0 ? 80 : 84, &m, 4);
  uint32_t address = DeviceCaps.caps.TextureAddressCaps & PTADDRESSCAPS_BORDER ? TADDRESS_BORDER : TADDRESS_CLAMP;
  SetStageStateCached(stage, TSS_ADDRESSU, address);
  SetStageStateCached(stage, TSS_ADDRESSV, address);
  // White leaves a modulated colour unchanged, so no shadow falls outside the texture.
  if (address == TADDRESS_BORDER) SetStageStateCached(stage, TSS_BORDERCOLOR, 0xFFFFFFFF);
}

static void SetupProjectedLight(const Material* m, int caster1, int d) {
  BindTexture(0, CurrentLight ? CurrentLight->ProjectedFrameTexture() : nullptr);
  if (!m->texture) {
    if (d > 0) {
      SelectVertexShader(10, m->preLit, m->doubleColour);
      SetShadowTextureStage(1, caster1);
    } else {
      SelectVertexShader(9, m->preLit, m->doubleColour);
    }
    SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
    SetStageStateCached(0, TSS_COLORARG1, TA_TEXTURE);
    SetStageStateCached(0, TSS_COLORARG2, TA_DIFFUSE);
  } else {
    SelectVertexShader(12, m->preLit, m->doubleColour);
    BindTexture(1, m->texture);
    SetStageOneModulate();
    // Must follow SetStageOneModulate, which takes alpha from the previous stage; here it comes
    // from the material's texture.
    SetStageStateCached(1, TSS_ALPHAARG1, TA_TEXTURE);
  }
}

static void SetupEnvironmentMap(const Material* m) {
  SelectVertexShader(8, m->preLit, m->doubleColour);
  float eye[4];
  EyePositionInObjectSpace(eye);
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(30, eye, 1);
  Matrix4 t;
  SetIdentityMatrix(&t);
  // Maps -1..1 to 0..1: with scale 1 and rotation 0, -1 gives -0.5 + 0.5 = 0 and 1 gives 1. The
  // zero in m[2][2] drops the third axis.
  t.m[0][0] = t.m[1][1] = 0.5f * EnvMapScale;
  t.m[0][1] = -0.5f * EnvMapRotation;
  t.m[1][0] = 0.5f * EnvMapRotation;
  t.m[2][2] = 0.0f;
  t.m[3][0] = t.m[3][1] = 0.5f;
  WriteReflectionMatrix(t);
  float c35[4] = {1.0f, 1.0f, EnvMapLevel, 1.0f};
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(35, c35, 1);
}

void MeshPart::SetupLighting(MeshPart* p, int caster1, int caster2, int casterCount) {
  p->layersUsed = 0;
  SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
  const Material* m = p->material ? p->material : DefaultMaterial;
  if (!m) return;
  int d = (caster1 < NoCaster) + (caster2 < NoCaster);
  // If only the second caster is real it moves to the first place, so the one-caster paths need to
  // look at caster1 alone.
  if (d == 1 && caster1 >= NoCaster) caster1 = caster2;
  if (m->projectedLight) {
    SetupProjectedLight(m, caster1, d);
    if (!m->texture && d > 0) p->layersUsed = 1;
    FlushStateCache();
    return;
  }
  if (m->envMap) {
    SetupEnvironmentMap(m);
    FlushStateCache();
    return;
  }
  bool textured = m->texture != nullptr;
  bool stageOne = false;
  // Without multitexturing no stage is free for a shadow texture, so layersUsed stays 0.
  if (!MultiTextureMode && d > 0) {
    SelectVertexShader(16, m->preLit, m->doubleColour);
  } else if (textured && d > 0) {
    // The material's texture holds stage 0, which leaves room for one shadow even when two casters
    // were given.
    SelectVertexShader(6, m->preLit, m->doubleColour);
    SetShadowTextureStage(1, caster1);
    p->layersUsed = 1;
    stageOne = true;
  } else if (d == 0) {
    SelectVertexShader(0, m->preLit, m->doubleColour);
  } else if (d == 1) {
    SelectVertexShader(1, m->preLit, m->doubleColour);
    // An untextured part can give stage 0 to the shadow; stage 1 then adds the specular colour,
    // which the shadow doesn't darken.
    BindTexture(0, nullptr);
    SetShadowTextureStage(0, caster1);
    SetStageStateCached(1, TSS_COLOROP, TOP_ADD);
    SetStageStateCached(1, TSS_COLORARG1, TA_CURRENT);
    SetStageStateCached(1, TSS_COLORARG2, TA_SPECULAR);
    SetStageStateCached(1, TSS_ALPHAOP, TOP_SELECTARG1);
    SetStageStateCached(1, TSS_ALPHAARG1, TA_CURRENT);
    p->layersUsed = 1;
  } else {
    // Specular is switched on only when these two casters are all there are.
    if (casterCount == 2) SetRenderStateCached(RS_SPECULARENABLE, 1);
    SelectVertexShader(casterCount == 2 ? 2 : 3, m->preLit, m->doubleColour);
    SetShadowTextureStage(0, caster1);
    SetShadowTextureStage(1, caster2);
    p->layersUsed = 2;
    stageOne = true;
  }
  // Doubling waits until the draw covers all casters: a textured part with two has layersUsed 1
  // and isn't doubled, while one with no casters is, as 0 >= 0.
  bool twice = m->doubleColour && p->layersUsed >= casterCount;
  // Tests what is bound now, which may be a shadow texture and not the material's own.
  if (StageTextures[0]) {
    SetStageStateCached(0, TSS_COLOROP, twice ? TOP_MODULATE2X : TOP_MODULATE);
  } else {
    SetStageStateCached(0, TSS_COLOROP, twice ? TOP_ADD : TOP_SELECTARG1);
    SetStageStateCached(0, TSS_COLORARG1, TA_DIFFUSE);
  }
  if (stageOne) SetStageOneModulate();
  FlushStateCache();
}
