// Drawing shadowed elements: the lit pass binds up to two casters, further
// casters are multiplied in by layer passes, and the extra layers add the
// ambient light back.
#include <cstring>

#include "frame/config_shared_values.h"
#include "graphics/d3d_device.h"
#include "graphics/fog.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/mesh_passes.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/shadow_textures.h"
#include "graphics/stage_states.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_shaders.h"

// One bit per element, 32 to a word: element 37 is bit 5 of word 1.
static bool Marked(const std::vector<uint32_t>& mask, int e) { return (mask[e >> 5] >> (e & 31)) & 1; }
// A 32-bit value must not be shifted by 32, hence the separate case; LowBits(3) is 7.
static uint32_t LowBits(int n) { return n >= 32 ? ~0u : n <= 0 ? 0u : (1u << n) - 1; }

// Works in rounds: each round multiplies one or two casters of the set into each marked element
// and clears their bits in work, until a round draws nothing. With casters 1, 2 and 4 left and two
// texture stages, the first round takes 1 and 2, the second takes 4.
void Mesh::DrawShadowLayers(uint32_t set, int lastDoubles) {
  for (;;) {
    bool drew = false;
    for (int i = shadowFirst; i <= shadowLast; i++) {
      if (!Marked(shadowMask, i)) continue;
      for (int k = 0; k < partCount; k++) {
        MeshPart* p = &parts[k];
        uint32_t remaining = p->work[2 * i];
        uint32_t d = remaining & set;
        if (!d) continue;
        CurrentMaterial = DefaultMaterial;
        BindTexture(0, nullptr);
        SetRenderStateCached(RS_ALPHATESTENABLE, 0);
        SetRenderStateCached(RS_ALPHABLENDENABLE, 1);
        // Zero and source colour multiply what is already on screen by the shadow texture; the
        // equal depth test keeps this to the surface the lit pass drew.
        SetRenderStateCached(RS_SRCBLEND, BLEND_ZERO);
        SetRenderStateCached(RS_DESTBLEND, BLEND_SRCCOLOR);
        SetRenderStateCached(RS_ZFUNC, CMP_EQUAL);
        if (HazeEffect) SetFogColourMode(4);
        int doubleColour = p->material ? p->material->doubleColour : 0;
        int low = LowestBitFrom(d, 0);
        uint32_t done = 1u << low;
        SetShadowTextureStage(0, low);
        int next = LowestBitFrom(d, low + 1);
        if (MultiTextureMode && next < NoCaster) {
          SetShadowTextureStage(1, next);
          done |= 1u << next;
          SetStageOneModulate();
          SelectVertexShader(4, 1, doubleColour);
        } else {
          SetStageStateCached(1, TSS_COLOROP, TOP_DISABLE);
          SetStageStateCached(1, TSS_ALPHAOP, TOP_DISABLE);
          SelectVertexShader(15, 1, doubleColour);
        }
        // Only the layer that uses up the set may double, or the brightness would double once per
        // layer. Destination colour plus source colour gives twice the product.
        bool lastOne = lastDoubles && !(d & ~done) && doubleColour;
        if (lastOne) {
          SetRenderStateCached(RS_SRCBLEND, BLEND_DESTCOLOR);
          SetRenderStateCached(RS_DESTBLEND, BLEND_SRCCOLOR);
        }
        FlushStateCache();
        MeshPart::DrawElement(p, i, 0, NoCaster, NoCaster, 0);
        SetRenderStateCached(RS_SRCBLEND, BLEND_ZERO);
        SetRenderStateCached(RS_DESTBLEND, BLEND_SRCCOLOR);
        if (HazeEffect) SetFogColourMode(4);
        // Clearing the drawn bits is what lets the outer loop end.
        p->work[2 * i] = remaining & ~done;
        drew = true;
      }
    }
    if (!drew) return;
  }
}

void Mesh::DrawShadows(int allowedCount, const Matrix4* world, Light* light) {
  SetWorldMatrix(world);
  worldMatrix = WorldMatrix;
  (light ? light : &DefaultLight)->Apply();
  uint32_t allowed = LowBits(allowedCount), active = LowBits(ActiveCasterCount);
  bool outsideSeen = false, remain = false, extra = false, drew = false;
  for (int i = shadowFirst; i <= shadowLast && i < elementCount; i++) {
    if (!Marked(shadowMask, i)) continue;
    for (int k = 0; k < partCount; k++) {
      MeshPart* p = &parts[k];
      const Material* m = p->material ? p->material : DefaultMaterial;
      uint32_t h = casterMasks[i];
      // Active casters beyond the allowed count are kept apart here and multiplied in last, after
      // the extra layers.
      uint32_t outside = h & active & ~allowed;
      if (outside) outsideSeen = true;
      h &= allowed & active;
      int l = LowestBitFrom(h, 0), n = LowestBitFrom(h, l + 1), o = CountBits(h);
      bool halfFog = l < NoCaster && n < NoCaster && m && m->doubleColour && HazeEffect;
      if (halfFog) SetFogColourMode(2);
      MeshPart::DrawElement(p, i, 1, l, n, o);
      if (halfFog) SetFogColourMode(1);
      drew = true;
      // layersUsed is read after DrawElement and says how many casters the lit pass took; their
      // bits leave h and the others wait for DrawShadowLayers.
      if (p->layersUsed > 0) h &= ~(1u << l);
      if (p->layersUsed > 1) h &= ~(1u << n);
      if (h) remain = true;
      p->work[2 * i] = h | outside;
      int mode = 0;
      // Projected light takes mode 3 with a texture and 2 without. Otherwise, without an
      // environment map, a textured part needs mode 1 from one caster on, an untextured one from
      // three, or from one when there is no multitexturing.
      if (m && m->projectedLight)
        mode = m->texture ? 3 : 2;
      else if (m && !m->envMap &&
               ((m->texture && o > 0) || (!m->texture && (o > 2 || (o > 0 && !MultiTextureMode)))))
        mode = 1;
      p->work[2 * i + 1] = mode;
      if (mode) extra = true;
    }
  }
  // The order matters: allowed casters darken the lit pass, the extra layers then add light, and
  // the casters outside the limit darken that sum as well.
  if (remain) DrawShadowLayers(allowed, 1);
  if (extra) {
    ResetStageStates();
    BeginAdditivePass();
    for (int i = shadowFirst; i <= shadowLast && i < elementCount; i++)
      if (Marked(shadowMask, i))
        for (int k = 0; k < partCount; k++) MeshPart::DrawExtraLayer(&parts[k], i, parts[k].work[2 * i + 1]);
  }
  if (outsideSeen) {
    ResetStageStates();
    DrawShadowLayers(active & ~allowed, 0);
  }
  if (drew) EndMeshPasses();
  SetWorldMatrix(nullptr);
  if (shadowFirst <= shadowLast) memset(shadowMask.data(), 0, shadowMask.size() * 4);
  // First above last means an empty range, so nothing is drawn until elements are marked again.
  shadowFirst = elementCount;
  shadowLast = 0;
}
