// Materials: shared records unique by value, so equal materials are one pointer.
#pragma once
#include <cstdint>

struct Texture;

struct Material {
  int32_t keyOnly;
  Texture* texture;
  Texture* layerTexture;
  int32_t projectedLight;
  int32_t preLit;
  int32_t doubleColour;
  int32_t envMap;
};

extern Material* DefaultMaterial;
extern Material* CurrentMaterial;

int GetMaterialVertexKind(const Material* material);
Material* CreateMaterial(Texture* texture, int doubleColour, int projectedLight, int preLit, int envMap,
                         Texture* layerTexture);
Material* FindMaterial(Texture* texture, int doubleColour, int projectedLight, int preLit, int envMap,
                       Texture* layerTexture);
// A registered material on a loaded texture of that name (an empty name: no
// texture), or null; loads nothing.
Material* FindMaterialByName(const char* name, int doubleColour, int projectedLight, int preLit, int envMap,
                             Texture* layerTexture);
// Never null: the texture is loaded when needed (the default texture when it
// cannot be).
Material* GetMaterial(const char* name, int doubleColour, int projectedLight, int preLit, int envMap,
                      Texture* layerTexture);
void DestroyMaterial(Material* material);
void ReleaseMaterials(int recreate);
void ReleaseAllMaterials();
void UnbindMaterialTextures();
void InitDefaultMaterialAndLight();
