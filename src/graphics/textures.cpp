/*
 * Keeps named texture records in one set and a mirror of which device texture sits on which stage.
 * CreateTexture finds or makes a record together with its device texture, and BindTexture talks to
 * the device only when the mirror differs from what is wanted. A texture is therefore unbound
 * before it is released, or a stage would keep a dead pointer. Around a device reset,
 * InvalidateTextures drops the default-pool textures and marks their records, and RestoreTextures
 * then reloads or remakes the marked ones.
 */
#include "graphics/textures.h"

#include <strings.h>

#include <cstdio>
#include <set>
#include <vector>

#include "frame/debug_log.h"
#include "graphics/d3d_device.h"
#include "graphics/render_states.h"
#include "graphics/shadow_textures.h"
#include "graphics/texture_files.h"
#include "graphics/texture_images.h"

namespace {
// Order and equality both come from the name without regard to case, so "Road" and "ROAD" are one
// entry. A record's name must not change while it is in the set.
struct ByName {
  bool operator()(const Texture* a, const Texture* b) const { return strcasecmp(a->name, b->name) < 0; }
};
std::set<Texture*, ByName> TextureSet;
}  // namespace

Texture* DefaultTexture = nullptr;
GpuTexture* StageTextures[8];
GpuSurface* BlockSurfaces[2];
float MipLodBias = -2.0f;

int TextureCount() { return (int)TextureSet.size(); }

// Searches with a temporary record that carries just the name. The name is cut to 31 characters
// exactly as CreateTexture cuts it, so an overlong name still finds its record; null counts as the
// empty name.
static Texture* Lookup(const char* name) {
  Texture key{};
  snprintf(key.name, sizeof key.name, "%s", name ? name : "");
  auto it = TextureSet.find(&key);
  return it == TextureSet.end() ? nullptr : *it;
}

// A hit adds a reference that the caller then holds; Lookup is the way to ask without taking one.
Texture* FindTexture(const char* name) {
  Texture* t = Lookup(name);
  if (t) t->references++;
  return t;
}

void RegisterTexture(Texture* record) {
  // Registering a record whose name another record holds would hide that one.
  if (!Lookup(record->name)) TextureSet.insert(record);
}

static int MakeDeviceTexture(Texture* t) {
  if (!D3DDevice) return -1;
  // Zero or a negative count asks the device for the full mip chain, so the -1 of a record becomes
  // 0 here.
  uint32_t levels = t->mipLevels <= 0 ? 0 : (uint32_t)t->mipLevels;
  uint32_t usage = t->renderTarget ? (uint32_t)USAGE_RENDERTARGET : 0;
  uint32_t pool = t->renderTarget ? POOL_DEFAULT : POOL_MANAGED;
  // A render target of no given format is 32-bit with alpha.
  uint32_t format = t->format == 0 ? (uint32_t)FMT_A8R8G8B8 : (uint32_t)t->format;
  GpuTexture* made = nullptr;
  if (t->cube) {
    GpuCubeTexture* cube = nullptr;
    if (D3DDevice->CreateCubeTexture(t->width, levels, usage, format, pool, &cube) != GPU_OK) return -1;
    made = cube;
  } else if (D3DDevice->CreateTexture(t->width, t->height, levels, usage, format, pool, &made) != GPU_OK) {
    return -1;
  }
  t->texture = made;
  // The pool is kept because InvalidateTextures and RestoreTextures pick their records by it.
  t->pool = (int)pool;
  return 0;
}

int CreateTexture(const char* name, int width, int height, int format, Texture** out, int renderTarget,
                  int mipLevels, int cube) {
  Texture* t = FindTexture(name);
  bool made = false;
  if (!t) {
    t = new Texture{};
    snprintf(t->name, sizeof t->name, "%s", name ? name : "");
    t->references = 1;
    t->pool = 1;
    made = true;
  }
  // An existing record takes on the new settings too, even when a zero size means that its device
  // texture is left alone.
  t->format = format;
  t->renderTarget = renderTarget;
  t->mipLevels = mipLevels;
  t->cube = (uint8_t)cube;
  // With a zero width or height just the record is made or updated, without a device texture.
  if (width && height) {
    t->width = width;
    t->height = height;
    if (t->texture) {
      // The stages are matched by the device pointer, so this must come before the release and
      // before the pointer is cleared.
      UnbindTexture(t);
      ReleaseDeviceTexture(t->texture);
      t->texture = nullptr;
    }
    if (MakeDeviceTexture(t) != 0) {
      // A new record goes; one that others may point to stays without a texture.
      if (made) {
        // The new record has not been put into the set yet, so it can be deleted without erasing
        // an entry.
        delete t;
        *out = nullptr;
        return -1;
      }
      *out = t;
      return -1;
    }
  }
  if (made) TextureSet.insert(t);
  *out = t;
  return 0;
}

void ReplaceTextureImage(Texture* record, GpuTexture* texture) {
  // Putting in the texture the record already holds must not release it, hence the second test.
  if (record->texture && record->texture != texture) {
    UnbindTexture(record);
    ReleaseDeviceTexture(record->texture);
  }
  record->texture = texture;
}

void Texture::Free() {
  if (texture) {
    UnbindTexture(this);
    ReleaseDeviceTexture(texture);
    texture = nullptr;
  }
  // A record without a texture must not stay behind in the set either.
  UnregisterTexture(this);
}

void DeleteTexture(Texture* record) {
  // The default texture is shared by every failed load; it goes only with a full release.
  if (!record || record == DefaultTexture) return;
  record->Free();
  delete record;
}

// The name may belong to a different record, because RegisterTexture refuses a duplicate; the
// pointer comparison keeps that other record in the set.
void UnregisterTexture(Texture* record) {
  UnbindTexture(record);
  auto it = TextureSet.find(record);
  if (it != TextureSet.end() && *it == record) TextureSet.erase(it);
}

void BindTexture(int stage, Texture* record) {
  if (stage < 0 || stage >= 8) return;
  GpuTexture* t = record ? record->texture : nullptr;
  // Binding what is already there costs no device call. The LOD bias below is skipped as well, so
  // a changed bias takes effect when the stage next gets a different texture.
  if (StageTextures[stage] == t) return;
  if (D3DDevice) D3DDevice->SetTexture(stage, t);
  StageTextures[stage] = t;
  SetStageStateCached(stage, TSS_MIPMAPLODBIAS, FloatStateValue((record ? record->lodBias : 0.0f) + MipLodBias));
}

void BindMaterialTexture(Texture* record, int stage) {
  BindTexture(stage, record);
  // The alpha test belongs to stage 0; binding to a higher stage must not disturb it.
  if (stage != 0) return;
  if (record && record->alphaRef) {
    SetRenderStateCached(RS_ALPHATESTENABLE, 1);
    SetRenderStateCached(RS_ALPHAREF, record->alphaRef);
  } else {
    SetRenderStateCached(RS_ALPHATESTENABLE, 0);
  }
}

// Null clears all eight stages. A record without a device texture matches no stage; without that
// test its null pointer would equal that of each empty stage.
void UnbindTexture(Texture* record) {
  for (int stage = 0; stage < 8; stage++) {
    if (record && (!record->texture || StageTextures[stage] != record->texture)) continue;
    if (D3DDevice) D3DDevice->SetTexture(stage, nullptr);
    StageTextures[stage] = nullptr;
    SetStageStateCached(stage, TSS_MIPMAPLODBIAS, FloatStateValue(MipLodBias));
  }
}

// Sums the sizes of the levels and multiplies by the faces: levels of 64, 16 and 4 on six faces
// give 84 * 6 = 504. A level whose description fails counts as nothing.
int GetTextureMemorySize(const Texture* record) {
  if (!record || !record->texture) return 0;
  int total = 0;
  for (uint32_t i = 0; i < record->texture->GetLevelCount(); i++) {
    GpuSurfaceDesc d;
    if (record->texture->GetLevelDesc(i, &d) == GPU_OK) total += (int)d.Size;
  }
  return total * (int)record->texture->faces;
}

int GetTextureMemoryTotal() {
  int total = 0;
  for (const Texture* t : TextureSet) total += GetTextureMemorySize(t);
  return total;
}

void CreateBlockSurfaces() {
  for (int i = 0; i < 2; i++) {
    // Surfaces that already exist are kept, so this can be called again after a partial failure.
    if (BlockSurfaces[i] || !D3DDevice) continue;
    if (D3DDevice->CreateRenderTarget(2, 2, FMT_R5G6B5, 0, 1, &BlockSurfaces[i]) != GPU_OK) {
      BlockSurfaces[i] = nullptr;
      WriteDebugLogF("Could not create BlockSurf[%d]", i);
    }
  }
}

void ReleaseBlockSurfaces() {
  for (GpuSurface*& s : BlockSurfaces) {
    if (s) s->Release();
    s = nullptr;
  }
}

void InitTextures() {
  for (GpuTexture*& t : StageTextures) t = nullptr;
  // The zero size gives a default record without a device texture, so binding it clears the stage.
  CreateTexture("", 0, 0, FMT_R5G6B5, &DefaultTexture, 0, 1, 0);
  CreateBlockSurfaces();
}

void ReleaseTextures(int recreate) {
  UnbindTexture(nullptr);
  // The first entry is taken anew each time and erased before its record is deleted, so the set
  // never holds a dead pointer. Reference counts are not looked at.
  while (!TextureSet.empty()) {
    Texture* t = *TextureSet.begin();
    TextureSet.erase(TextureSet.begin());
    if (t->texture) ReleaseDeviceTexture(t->texture);
    delete t;
  }
  // The default record was in the set and has just been deleted with the rest.
  DefaultTexture = nullptr;
  ShadowTexturesFailed = 0;
  if (recreate) CreateTexture("", 0, 0, FMT_R5G6B5, &DefaultTexture, 0, 1, 0);
  ReleaseBlockSurfaces();
}

void ReleaseAllTextures() { ReleaseTextures(0); }

void InvalidateTextures() {
  UnbindTexture(nullptr);
  for (Texture* t : TextureSet)
    if (t->pool == 0 && t->texture) {
      ReleaseDeviceTexture(t->texture);
      t->texture = nullptr;
      // The record stays in the set with its size, format and path, which is what RestoreTextures
      // rebuilds from.
      t->recreate = 1;
    }
  ReleaseBlockSurfaces();
}

int RestoreTextures() {
  int result = 0;
  // Reloading may register records, so the set is walked again after each one.
  for (;;) {
    Texture* next = nullptr;
    for (Texture* t : TextureSet)
      if (t->pool == 0 && t->recreate) {
        next = t;
        break;
      }
    if (!next) break;
    // Cleared before the attempt: a texture that fails again would otherwise be picked for ever.
    next->recreate = 0;
    Texture* out = nullptr;
    int r = next->sourcePath[0]
                ? LoadTextureFile(next->name, next->sourcePath, next->format, &out)
                : CreateTexture(next->name, next->width, next->height, next->format, &out, next->renderTarget,
                                next->mipLevels, next->cube);
    // The first error is the one returned, but the remaining textures are still tried.
    if (r != 0 && result == 0) result = r;
  }
  // Emptying the mirror makes the next bind of a texture reach the device instead of being taken
  // for a repeat.
  for (GpuTexture*& t : StageTextures) t = nullptr;
  CreateBlockSurfaces();
  return result;
}
