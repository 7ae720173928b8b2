/*
 * Loads the helmet object, builds a run-time mesh and plain nodes from it, and finds the materials
 * for a player's helmet skin. HelmetObject stays in memory after the build, so the meshes can be
 * made again without reading the file. FreeHelmetMeshes is for a mesh pointer that still holds,
 * while RebuildHelmetMeshes goes through ForgetHelmetMeshes after a display change. HelmetSkin is
 * separate from that: it asks FindHelmetSkinFile for a usable name, which may start a download,
 * and looks up two materials under it.
 */
#include "graphics/helmet.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/globals.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/model_build.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_mesh.h"
#include "graphics/object_file.h"
#include "graphics/object_node.h"
#include "graphics/shared_textures.h"
#include "net/skin_downloads.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"

EObject* HelmetObject = nullptr;
ObjectNode* HelmetNodes[HelmetSlots] = {};
Mesh* HelmetMesh = nullptr;
int HelmetMeshNumber = 0;
Material* HelmetMaterials[MaxHelmetMaterials] = {};
int HelmetMaterialCount = 0;

namespace {

const char kHelmetPath[] = "data\\hmn\\helmet.zne";
// Message lines keep a pointer to their colour.
const Colour4 kSkinMessageGrey{200, 200, 200, 0};

// The pointer is taken by reference and cleared, so freeing the same slot twice does nothing the
// second time.
void FreeNode(ObjectNode*& node) {
  if (!node) return;
  ObjectNode::FreeTree(node);
  delete node;
  node = nullptr;
}

// Needs a loaded HelmetObject. The result is 1 to HelmetSlots, which keeps the indexes into
// HelmetNodes in range: 0 levels count as 1, and 6 count as 4.
int LevelCount() {
  const int n = HelmetObject->LevelCount;
  return n < 1 ? 1 : n > HelmetSlots ? HelmetSlots : n;
}

bool IsDefault(const char* name) { return !name || !*name || !strcasecmp(name, "DEFAULT"); }

void SkinPath(char* path, size_t size, const char* folder, const char* name) {
  snprintf(path, size, "data\\%s\\%s_%s.jpg", folder, "HEL", name);
}

const uint32_t kAllParts = 0xffffffffu;

void MeshName(char* name, size_t size, int number) { snprintf(name, size, "Helmet%d", number); }

// ResolveModelMaterials has to run before this, as BuildHelmetMeshes does. The caller owns the
// returned node.
ModelMesh* BuildLevel(int level) {
  ModelMesh* node = new ModelMesh();
  node->Reset();
  BuildModelMesh(HelmetObject, node, nullptr, nullptr, level, 0, 0, nullptr, nullptr, 0x10000, 0x10000, kAllParts, 0);
  return node;
}

// A mesh with one part for each distinct material of the node, in part order.
Mesh* StartRunTimeMesh(const char* name, const ModelMesh* node) {
  std::vector<Material*> materials;
  for (int p = 0; p < node->PartCount; ++p) {
    Material* m = node->Parts[p].Mat;
    // Parts with materials A, B, A give two mesh parts, A then B; parts without a material are
    // left out.
    if (m && std::find(materials.begin(), materials.end(), m) == materials.end()) materials.push_back(m);
  }
  const int count = (int)materials.size();
  Mesh* mesh = GetMesh(name);
  mesh->SetPartCount(count);
  // Without a device the lookup answers a marker, not a material to look into.
  for (int i = 0; i < count; ++i) mesh->SetPartMaterial(i, materials[i], materials[i] == NoDeviceMaterial ? 4 : 14);
  return mesh;
}

}  // namespace

void LoadHelmet() {
  FreeHelmet();
  EObject* object = new EObject;
  EObject::Clear(object);
  if (!LoadModelFile(object, nullptr, kHelmetPath, 1)) {
    EObject::Free(object);
    delete object;
  } else {
    // The global is set only after a successful read, so a failed load leaves it null and
    // BuildHelmetMeshes then builds nothing.
    HelmetObject = object;
  }
  BuildHelmetMeshes();
}

void FreeHelmet() {
  FreeHelmetMeshes();
  if (!HelmetObject) return;
  EObject::Free(HelmetObject);
  delete HelmetObject;
  HelmetObject = nullptr;
}

void BuildHelmetMeshes() {
  FreeHelmetMeshes();
  if (!HelmetObject) return;
  // The default name goes in before the materials are resolved, because they are looked up by
  // texture name.
  RenameHelmetMaterials("DEFAULT");
  const int count = LevelCount();
  // The run-time mesh: one element per level, environment-mapped, opaque parts.
  CollectedMaterialCount = 0;
  ResolveModelMaterials(HelmetObject, 0, 1, 0, kAllParts);
  ModelMesh* node = BuildLevel(0);
  HelmetMaterialCount = CollectedMaterialCount < MaxHelmetMaterials ? CollectedMaterialCount : MaxHelmetMaterials;
  // The counter was zeroed just before resolving, so this list holds this helmet's materials
  // alone. SetHelmetEnvironmentTexture uses it later.
  for (int i = 0; i < HelmetMaterialCount; ++i) HelmetMaterials[i] = CollectedMaterials[i];
  char name[24];
  MeshName(name, sizeof name, HelmetMeshNumber++);
  // The mesh takes its parts from the node of level 0, so this has to come before the loop frees
  // that node.
  HelmetMesh = StartRunTimeMesh(name, node);
  for (int k = 0; k < count; ++k) {
    ModelMesh::AddToMesh(node, HelmetMesh, 0);
    ObjectNode::FreeTree(node);
    delete node;
    // The next level is built only once the last is added and freed, so a single temporary node
    // exists at a time. With 3 levels the passes add 0, 1 and 2, and the last leaves node null.
    node = k + 1 < count ? BuildLevel(k + 1) : nullptr;
  }
  HelmetMesh->Build();
  // Plain nodes for the car drawing: a slot for each level the helmet has.
  ResolveModelMaterials(HelmetObject, 0, 0, 0, kAllParts);
  for (int k = 0; k < count; ++k) HelmetNodes[k] = BuildLevel(0);
}

void RebuildHelmetMeshes() {
  // Forgetting first clears HelmetMesh, so the free at the start of BuildHelmetMeshes deletes no
  // stale pointer; it still frees the nodes.
  ForgetHelmetMeshes();
  BuildHelmetMeshes();
}

void FreeHelmetMeshes() {
  for (ObjectNode*& node : HelmetNodes) FreeNode(node);
  delete HelmetMesh;
  HelmetMesh = nullptr;
}

void ForgetHelmetMeshes() {
  // Looked up by name, never through the pointer: a mesh that outlived the
  // display change would otherwise be lost.
  char name[24];
  // The counter was already advanced when the mesh was named: at 3, the current mesh is "Helmet2".
  MeshName(name, sizeof name, HelmetMeshNumber - 1);
  if (HelmetMesh) delete FindMesh(name);
  HelmetMesh = nullptr;
  // With no materials counted, SetHelmetEnvironmentTexture cannot write through pointers from
  // before the display change.
  HelmetMaterialCount = 0;
}

void RenameHelmetMaterials(const char* skin) {
  EObject* o = HelmetObject;
  if (!o) return;
  for (int i = 0; i < o->Textures.Count; ++i) {
    ModelTexture& t = o->Textures.Items[i];
    // At most 16 characters of the skin are kept, so the name takes up to 21 bytes with its end.
    if (t.Flags & ModelTexture::CarCodeBit) snprintf(t.Name, sizeof t.Name, "HEL_%.16s", skin);
  }
  if (o->Colours.Rows > 0) {
    for (int c = 0; c < o->Colours.Columns; ++c) {
      ColourCell& cell = *o->Colours.Cell(0, c);
      // Cells of the first row coded M1 to M4, in either case, become a neutral grey before the
      // table is resolved.
      if ((cell.Code[0] == 'M' || cell.Code[0] == 'm') && cell.Code[1] >= '1' && cell.Code[1] <= '4')
        SetColour4(&cell.Colour, 180, 180, 180);
    }
  }
  ColourTable::Resolve(&o->Colours, 0);
}

Texture* SetHelmetEnvironmentTexture() {
  Texture* environment = GetEnvironmentTexture();
  for (int i = 0; i < HelmetMaterialCount; ++i)
    if (HelmetMaterials[i]) HelmetMaterials[i]->layerTexture = environment;
  return environment;
}

void HelmetSkin::Init(HelmetSkin* skin) {
  skin->Environment = nullptr;
  skin->Plain = nullptr;
}

void HelmetSkin::Set(HelmetSkin* skin, const char* name, int32_t time) {
  // Both materials are null before the early return, so a dedicated server or a missing helmet
  // leaves a skin that SetEnvironment can still be called on.
  Init(skin);
  if (DedicatedMode || !HelmetObject) return;
  char texture[24];
  snprintf(texture, sizeof texture, "HEL_%.16s", FindHelmetSkinFile(name, time));
  // The flag is global, so it is raised just around these two lookups and must be cleared again,
  // or later lookups would run with it set.
  CarCodeLookupFlag = 1;
  skin->Environment = LookUpModelMaterial(texture, 2, 1, 0, 0);
  skin->Plain = LookUpModelMaterial(texture, 1, 0, 0, 0);
  CarCodeLookupFlag = 0;
}

void HelmetSkin::SetEnvironment(HelmetSkin* skin) {
  if (skin->Environment) skin->Environment->layerTexture = GetEnvironmentTexture();
}

// The result is a literal or the caller's own name pointer, so it is never freed and lasts no
// longer than name does.
const char* FindHelmetSkinFile(const char* name, int32_t time) {
  // A skin name comes from other players too: only a plain file name is a path.
  if (IsDefault(name) || strlen(name) > 15 || !IsPlainFileName(name)) return "DEFAULT";
  char path[64];
  SkinPath(path, sizeof path, "skins", name);
  // A file in the first folder is taken whatever its age; the time matters only for the second
  // one.
  if (FileExists(path)) return name;
  SkinPath(path, sizeof path, "skins_x", name);
  if (FileExists(path)) {
    const uint32_t t = FileTimeMinutes(path);
    // The wanted time is capped by SkinRefreshTime: with time 1000 and a cap of 800, a file of 900
    // is new enough. A negative time turns into a huge unsigned value and so gives the cap.
    const uint32_t wanted = (uint32_t)time < SkinRefreshTime ? (uint32_t)time : SkinRefreshTime;
    // An outdated file is still used where no newer one could be downloaded; otherwise the code
    // goes on to request it and shows the default meanwhile.
    if (t >= wanted || !SkinDownloadsPossible || DedicatedMode) return name;
  }
  if (!QueueSkinDownload("HEL", name, 1)) {
    char text[128];
    snprintf(text, sizeof text, "%s %s_%s", Text(T_3a_noloadsk), "HEL", name);
    AddMessage(text, &kSkinMessageGrey, -1);
  }
  return "DEFAULT";
}

uint32_t GetSkinFileTime(const char* name) {
  if (IsDefault(name) || !IsPlainFileName(name)) return 0;
  char path[64];
  SkinPath(path, sizeof path, "skins", name);
  return FileTimeMinutes(path);
}
