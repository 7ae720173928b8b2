// The lookup from a model's texture names to materials.
#include <strings.h>

#include <mutex>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "graphics/helmet.h"
#include "graphics/materials.h"
#include "graphics/model_draw_calls.h"
#include "graphics/shared_textures.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "net/skin_downloads.h"

int ModelNoLoadMode = 0;
int ModelTextureMissing = 0;
int CarCodeLookupFlag = 0;
Material* CollectedMaterials[MaxCollectedMaterials];
int CollectedMaterialCount = 0;

int SharedGraphicsAvailable();
Material* WorldMaterialOrDefault(const char* name);
int IsWorldMaterialName(const char* name);

void SetCarCodeLookup(int on) { CarCodeLookupFlag = on; }

void SetMaterialLodBias(Material* material, float bias) {
  // The bias is stored on the texture, so it affects every material that shares it.
  if (material && material != NoDeviceMaterial && material->texture) material->texture->lodBias = bias;
}

// Keeps each material once, by pointer; when the array is full, further ones are left out.
void CollectModelMaterial(Material* material) {
  for (int i = 0; i < CollectedMaterialCount; ++i)
    if (CollectedMaterials[i] == material) return;
  if (CollectedMaterialCount < MaxCollectedMaterials) CollectedMaterials[CollectedMaterialCount++] = material;
}

// Prefers the world's own environment texture and falls back to plain black. The result may be
// null, also when there are no shared graphics.
Texture* GetEnvironmentTexture() {
  if (!SharedGraphicsAvailable()) return nullptr;
  if (WorldEnvironmentMaterial && WorldEnvironmentMaterial->texture) return WorldEnvironmentMaterial->texture;
  return SharedMaterials.PlainBlack ? SharedMaterials.PlainBlack->texture : nullptr;
}

void RefreshEnvironmentTextures() {
  if (SharedMaterials.DefaultEnvironment) SharedMaterials.DefaultEnvironment->layerTexture = GetEnvironmentTexture();
  SetHelmetEnvironmentTexture();
}

// Only kind 2 has projected variants; of these, the environment one is also collected.
Material* GetDefaultModelMaterial(int kind, int environment) {
  if (!SharedGraphicsAvailable()) return NoDeviceMaterial;
  if (kind != 2) return SharedMaterials.DefaultPlain;
  if (!environment) return SharedMaterials.DefaultProjected;
  CollectModelMaterial(SharedMaterials.DefaultEnvironment);
  return SharedMaterials.DefaultEnvironment;
}

static Material* LoadModelTexture(const char* name, int kind, int environment) {
  Texture* layer = environment ? GetEnvironmentTexture() : nullptr;
  int projected = kind == 2;
  if (ModelNoLoadMode) {
    // In this mode only materials that already exist are used. A miss sets ModelTextureMissing and
    // gives the default, so the caller still gets something to draw with.
    Material* found = FindMaterialByName(name, DoubleColourMode, projected, 0, 0, layer);
    if (!found) {
      ModelTextureMissing = 1;
      return GetDefaultModelMaterial(kind, environment);
    }
    return found;
  }
  if (CarCodeLookupFlag) {
    // Skins may be written by the download thread while they are read.
    std::lock_guard<std::mutex> hold(SkinFileLock);
    // The compression setting is a shared global, so it is changed for this one load and put back
    // before returning.
    int oldCompression = CompressTextures;
    CompressTextures = Config::CompressedSkins;
    Material* m = GetMaterial(name, DoubleColourMode, projected, 0, 0, layer);
    CompressTextures = oldCompression;
    return m;
  }
  return CheckPictureLoaded(GetMaterial(name, DoubleColourMode, projected, 0, 0, layer), name);
}

// Names are tried in a fixed order: plates, special materials, world materials, then texture
// files. An earlier match hides a file of the same name. Kind 0 takes a shorter way that knows
// only world materials and files, and reports a world material through skyByte.
Material* LookUpModelMaterial(const char* name, int kind, int environment, int plateSlot, uint8_t* skyByte) {
  // Comes first because the shared materials read below need the graphics.
  if (!SharedGraphicsAvailable()) return NoDeviceMaterial;
  if (!name) name = "";
  if (kind == 0) {
    if (!name[0]) return SharedMaterials.DefaultPlain;
    if (IsWorldMaterialName(name)) {
      if (skyByte) *skyByte = 1;
      return WorldMaterialOrDefault(name);
    }
    return CheckPictureLoaded(GetMaterial(name, DoubleColourMode, 0, 1, 0, nullptr), name);
  }
  if (!name[0]) return GetDefaultModelMaterial(kind, environment);
  int plain = !strcasecmp(name, "s_plate"), alphaTested = !strcasecmp(name, "s_plate_atest");
  if (plain || alphaTested) {
    // A slot that is out of range or has no opaque plate yet falls back to pair 0, so -1 gives 0.
    int pair = plateSlot >= 0 && plateSlot < PlatePairCount && PlateTextures[plateSlot].Opaque ? plateSlot : 0;
    // A model built before any car took a plate still gets pair 0's placeholders.
    RenderPlateTextures(pair);
    Material* m = plain ? PlateTextures[pair].Opaque : PlateTextures[pair].AlphaTested;
    // The plate may still be missing after rendering, so the default stands in for it.
    if (!m) m = GetDefaultModelMaterial(kind, environment);
    if (environment && m) CollectModelMaterial(m);
    return m;
  }
  if (Material* special = GetSpecialMaterial(name, 0)) return special;
  if (IsWorldMaterialName(name)) return WorldMaterialOrDefault(name);
  Material* m = LoadModelTexture(name, kind, environment);
  // Materials with an environment layer are collected under the texture they were looked up with.
  if (environment) CollectModelMaterial(m);
  return m;
}
