#include "graphics/textures.h"

#include <strings.h>

#include <cstdio>
#include <set>

#include "frame/debug_log.h"
#include "graphics/d3d_device.h"
#include "graphics/render_states.h"

namespace {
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

static Texture* Lookup(const char* name) {
  Texture key{};
  snprintf(key.name, sizeof key.name, "%s", name);
  auto it = TextureSet.find(&key);
  return it == TextureSet.end() ? nullptr : *it;
}

Texture* FindTexture(const char* name) {
  Texture* t = Lookup(name);
  if (t) t->references++;
  return t;
}

static int MakeDeviceTexture(Texture* t) {
  if (!D3DDevice) return -1;
  uint32_t levels = t->mipLevels <= 0 ? 0 : (uint32_t)t->mipLevels;
  uint32_t usage = t->renderTarget ? (uint32_t)USAGE_RENDERTARGET : 0;
  uint32_t pool = t->renderTarget ? POOL_DEFAULT : POOL_MANAGED;
  if (D3DDevice->CreateTexture(t->width, t->height, levels, usage, t->format, pool, &t->texture) != GPU_OK) {
    t->texture = nullptr;
    return -1;
  }
  t->pool = (int)pool;
  return 0;
}

int CreateTexture(const char* name, int width, int height, int format, Texture** out, int renderTarget,
                  int mipLevels, int cube) {
  Texture* t = FindTexture(name);
  bool made = false;
  if (!t) {
    t = new Texture{};
    snprintf(t->name, sizeof t->name, "%s", name);
    t->references = 1;
    t->pool = 1;
    made = true;
  }
  t->format = format;
  t->renderTarget = renderTarget;
  t->mipLevels = mipLevels;
  t->cube = (uint8_t)cube;
  if (width && height) {
    t->width = width;
    t->height = height;
    if (t->texture) {
      UnbindTexture(t);
      while (t->texture->Release()) {
      }
      t->texture = nullptr;
    }
    if (MakeDeviceTexture(t) != 0) {
      if (!made) TextureSet.erase(t);
      delete t;
      *out = nullptr;
      return -1;
    }
  }
  TextureSet.insert(t);
  *out = t;
  return 0;
}

void Texture::Free() {
  if (texture) {
    UnbindTexture(this);
    TextureSet.erase(this);
    while (texture->Release()) {
    }
    texture = nullptr;
  }
}

void DeleteTexture(Texture* record) {
  if (!record) return;
  record->Free();
  TextureSet.erase(record);
  if (record == DefaultTexture) DefaultTexture = nullptr;
  delete record;
}

void UnregisterTexture(Texture* record) {
  UnbindTexture(record);
  TextureSet.erase(record);
}

void BindTexture(int stage, Texture* record) {
  if (stage < 0 || stage >= 8) return;
  GpuTexture* t = record ? record->texture : nullptr;
  if (StageTextures[stage] == t) return;
  if (D3DDevice) D3DDevice->SetTexture(stage, t);
  StageTextures[stage] = t;
  SetStageStateCached(stage, TSS_MIPMAPLODBIAS, FloatStateValue((record ? record->lodBias : 0.0f) + MipLodBias));
}

void BindMaterialTexture(Texture* record, int stage) {
  BindTexture(stage, record);
  if (stage != 0) return;
  if (record && record->alphaRef) {
    SetRenderStateCached(RS_ALPHATESTENABLE, 1);
    SetRenderStateCached(RS_ALPHAREF, record->alphaRef);
  } else {
    SetRenderStateCached(RS_ALPHATESTENABLE, 0);
  }
}

void UnbindTexture(Texture* record) {
  for (int stage = 0; stage < 8; stage++) {
    if (record && (!record->texture || StageTextures[stage] != record->texture)) continue;
    if (D3DDevice) D3DDevice->SetTexture(stage, nullptr);
    StageTextures[stage] = nullptr;
    SetStageStateCached(stage, TSS_MIPMAPLODBIAS, FloatStateValue(MipLodBias));
  }
}

void CreateBlockSurfaces() {
  for (int i = 0; i < 2; i++) {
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
  CreateTexture("", 0, 0, FMT_R5G6B5, &DefaultTexture, 0, 1, 0);
  CreateBlockSurfaces();
}

void ReleaseTextures(int recreate) {
  UnbindTexture(nullptr);
  while (!TextureSet.empty()) {
    Texture* t = *TextureSet.begin();
    TextureSet.erase(TextureSet.begin());
    t->Free();
    delete t;
  }
  DefaultTexture = nullptr;
  if (recreate) CreateTexture("", 0, 0, FMT_R5G6B5, &DefaultTexture, 0, 1, 0);
  ReleaseBlockSurfaces();
}

void ReleaseAllTextures() { ReleaseTextures(0); }

void InvalidateTextures() {
  UnbindTexture(nullptr);
  for (Texture* t : TextureSet)
    if (t->pool == 0 && t->texture) {
      while (t->texture->Release()) {
      }
      t->texture = nullptr;
      t->recreate = 1;
    }
  ReleaseBlockSurfaces();
}

int RestoreTextures() {
  int result = 0;
  for (Texture* t : TextureSet)
    if (t->pool == 0 && t->recreate) {
      t->recreate = 0;
      if (MakeDeviceTexture(t) != 0 && result == 0) result = -1;
    }
  for (GpuTexture*& t : StageTextures) t = nullptr;
  CreateBlockSurfaces();
  return result;
}
