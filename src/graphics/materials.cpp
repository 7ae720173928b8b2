/*
 * Keeps one record for each distinct combination of material values in an ordered set, so that
 * materials can be compared by address. CreateMaterial registers a record or returns the equal
 * one; the Find functions look up a temporary key and add nothing. The set owns its records:
 * ReleaseMaterials deletes them, and pointers kept elsewhere are invalid from then on.
 * DefaultMaterial and CurrentMaterial point into the set and are cleared with it.
 */
#include "graphics/materials.h"

#include <set>

#include "graphics/lights.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "platform/gpu_types.h"

namespace {
// keyOnly takes no part, so a lookup key can match a registered record. Changing a compared field
// of a registered material would break the set's order.
struct ByValue {
  bool operator()(const Material* a, const Material* b) const {
    if (a->texture != b->texture) return a->texture < b->texture;
    if (a->layerTexture != b->layerTexture) return a->layerTexture < b->layerTexture;
    if (a->doubleColour != b->doubleColour) return a->doubleColour < b->doubleColour;
    if (a->projectedLight != b->projectedLight) return a->projectedLight < b->projectedLight;
    if (a->preLit != b->preLit) return a->preLit < b->preLit;
    return a->envMap < b->envMap;
  }
};
std::set<Material*, ByValue> MaterialSet;
}  // namespace

Material* DefaultMaterial = nullptr;
Material* CurrentMaterial = nullptr;

int GetMaterialVertexKind(const Material* m) {
  // A projected light takes precedence over the environment map.
  if (m->envMap && !m->projectedLight) return 1;
  return m->preLit ? 10 : 4;
}

Material* FindMaterial(Texture* texture, int doubleColour, int projectedLight, int preLit, int envMap,
                       Texture* layerTexture) {
  Material key{1, texture, layerTexture, projectedLight, preLit, doubleColour, envMap};
  auto it = MaterialSet.find(&key);
  return it == MaterialSet.end() ? nullptr : *it;
}

Material* CreateMaterial(Texture* texture, int doubleColour, int projectedLight, int preLit, int envMap,
                         Texture* layerTexture) {
  Material* m = new Material{0, texture, layerTexture, projectedLight, preLit, doubleColour, envMap};
  auto inserted = MaterialSet.insert(m);
  if (!inserted.second) {
    // The set refused the duplicate; this mark makes DestroyMaterial return before it touches the
    // set or the global pointers.
    m->keyOnly = 1;
    DestroyMaterial(m);
    delete m;
    return *inserted.first;
  }
  return m;
}

Material* FindMaterialByName(const char* name, int doubleColour, int projectedLight, int preLit, int envMap,
                             Texture* layerTexture) {
  Texture* texture = nullptr;
  if (name && name[0]) {
    texture = FindTexture(name);
    // Going on with null would match the material that has no texture.
    if (!texture) return nullptr;
  }
  return FindMaterial(texture, doubleColour, projectedLight, preLit, envMap, layerTexture);
}

Material* GetMaterial(const char* name, int doubleColour, int projectedLight, int preLit, int envMap,
                      Texture* layerTexture) {
  Texture* texture = name && name[0] ? GetTexture(name, FMT_R5G6B5) : nullptr;
  Material* m = FindMaterial(texture, doubleColour, projectedLight, preLit, envMap, layerTexture);
  return m ? m : CreateMaterial(texture, doubleColour, projectedLight, preLit, envMap, layerTexture);
}

void DestroyMaterial(Material* m) {
  if (!m || m->keyOnly) return;
  // Compares addresses, not values, so an unregistered equal cannot remove the registered one. The
  // record is only taken out of the set; freeing it is left to the caller.
  for (auto it = MaterialSet.begin(); it != MaterialSet.end(); ++it)
    if (*it == m) {
      MaterialSet.erase(it);
      break;
    }
  if (CurrentMaterial == m) CurrentMaterial = nullptr;
  if (DefaultMaterial == m) DefaultMaterial = nullptr;
}

void UnbindMaterialTextures() {
  UnbindTexture(nullptr);
  CurrentMaterial = nullptr;
}

void ReleaseMaterials(int recreate) {
  CurrentMaterial = nullptr;
  UnbindMaterialTextures();
  while (!MaterialSet.empty()) {
    Material* m = *MaterialSet.begin();
    MaterialSet.erase(MaterialSet.begin());
    delete m;
  }
  DefaultMaterial = nullptr;
  // Without recreate DefaultMaterial stays null, and InitDefaultMaterialAndLight can make it
  // again.
  if (recreate) DefaultMaterial = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
}

void ReleaseAllMaterials() { ReleaseMaterials(0); }

void InitDefaultMaterialAndLight() {
  if (!DefaultMaterial) DefaultMaterial = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
  SetLightVector(DefaultLight.sunColour, 1.0f, 1.0f, 1.0f, 0.0f);
  SetLightVector(DefaultLight.secondColour, 0.25f, 0.25f, 0.25f, 0.0f);
  DefaultLight.direction[0] = -0.70710677f;
  DefaultLight.direction[1] = 0.0f;
  DefaultLight.direction[2] = 0.70710677f;
  DefaultLight.Apply();
}
