// The helmet every driver wears, "data\hmn\helmet.zne", painted with the
// player's helmet skin "HEL_%s" from the skins folder (or the default picture
// while a missing skin is downloaded).
#pragma once
#include <cstdint>

struct EObject;
struct Material;
struct Texture;
class ObjectNode;
struct Mesh;

enum { HelmetSlots = 4, MaxHelmetMaterials = 8 };

extern EObject* HelmetObject;               // null when the file was not read
extern ObjectNode* HelmetNodes[HelmetSlots];  // one per level the object has
extern Mesh* HelmetMesh;                    // the run-time mesh "Helmet%d"
extern int HelmetMeshNumber;                // the number of the next run-time mesh
extern Material* HelmetMaterials[MaxHelmetMaterials];
extern int HelmetMaterialCount;

void LoadHelmet();
void FreeHelmet();
void BuildHelmetMeshes();
void RebuildHelmetMeshes();
void FreeHelmetMeshes();
// After a display change the run-time meshes are already gone: forget them.
void ForgetHelmetMeshes();
void RenameHelmetMaterials(const char* skin);
Texture* SetHelmetEnvironmentTexture();

struct HelmetSkin {
  Material* Environment;
  Material* Plain;

  static void Init(HelmetSkin* skin);
  static void Set(HelmetSkin* skin, const char* name, int32_t time);
  static void SetEnvironment(HelmetSkin* skin);
};

// "DEFAULT" or name: the skin to show now (a missing one is requested).
const char* FindHelmetSkinFile(const char* name, int32_t time);
// Minutes since 1601 of "data\skins\HEL_name.jpg"; 0 for "DEFAULT" or no file.
uint32_t GetSkinFileTime(const char* name);
