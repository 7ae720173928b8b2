#include "graphics/helmet.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/globals.h"
#include "graphics/human_pending.h"
#include "graphics/materials.h"
#include "graphics/object_file.h"
#include "graphics/object_node.h"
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

void FreeNode(ObjectNode*& node) {
  if (!node) return;
  ObjectNode::FreeTree(node);
  delete node;
  node = nullptr;
}

int LevelCount() {
  const int n = HelmetObject->LevelCount;
  return n < 1 ? 1 : n > HelmetSlots ? HelmetSlots : n;
}

bool IsDefault(const char* name) { return !name || !*name || !strcasecmp(name, "DEFAULT"); }

void SkinPath(char* path, size_t size, const char* folder, const char* name) {
  snprintf(path, size, "data\\%s\\%s_%s.jpg", folder, "HEL", name);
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
  RenameHelmetMaterials("DEFAULT");
  HelmetMaterialCount = 0;
  // The run-time mesh: every level, environment-mapped.
  ObjectNode* levels[HelmetSlots] = {};
  const int count = LevelCount();
  for (int k = 0; k < count; ++k) levels[k] = BuildFigureLevelMesh(HelmetObject, k, 0, nullptr, nullptr, 1);
  char name[24];
  snprintf(name, sizeof name, "Helmet%d", HelmetMeshNumber++);
  HelmetMesh = BuildHelmetMesh(name, levels, count);
  for (ObjectNode*& node : levels) FreeNode(node);
  // Plain nodes for the car drawing: a slot for each level the helmet has.
  for (int k = 0; k < count; ++k) HelmetNodes[k] = BuildFigureLevelMesh(HelmetObject, 0, 0, nullptr, nullptr, 0);
}

void RebuildHelmetMeshes() {
  ForgetHelmetMeshes();
  BuildHelmetMeshes();
}

void FreeHelmetMeshes() {
  for (ObjectNode*& node : HelmetNodes) FreeNode(node);
  if (HelmetMesh) FreeHelmetMesh(HelmetMesh);
  HelmetMesh = nullptr;
}

void ForgetHelmetMeshes() {
  HelmetMesh = nullptr;
  HelmetMaterialCount = 0;
}

void RenameHelmetMaterials(const char* skin) {
  EObject* o = HelmetObject;
  if (!o) return;
  for (int i = 0; i < o->Textures.Count; ++i) {
    ModelTexture& t = o->Textures.Items[i];
    if (t.Flags & ModelTexture::CarCodeBit) snprintf(t.Name, sizeof t.Name, "HEL_%.16s", skin);
  }
  if (o->Colours.Rows > 0) {
    for (int c = 0; c < o->Colours.Columns; ++c) {
      ColourCell& cell = *o->Colours.Cell(0, c);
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
  Init(skin);
  if (DedicatedMode || !HelmetObject) return;
  char texture[24];
  snprintf(texture, sizeof texture, "HEL_%.16s", FindHelmetSkinFile(name, time));
  CarCodeLookupFlag = 1;
  skin->Environment = LookUpModelMaterial(texture, 2, 1, 0, 0);
  skin->Plain = LookUpModelMaterial(texture, 1, 0, 0, 0);
  CarCodeLookupFlag = 0;
}

void HelmetSkin::SetEnvironment(HelmetSkin* skin) {
  if (skin->Environment) skin->Environment->layerTexture = GetEnvironmentTexture();
}

const char* FindHelmetSkinFile(const char* name, int32_t time) {
  // A skin name comes from other players too: only a plain file name is a path.
  if (IsDefault(name) || strlen(name) > 15 || !IsPlainFileName(name)) return "DEFAULT";
  char path[64];
  SkinPath(path, sizeof path, "skins", name);
  if (FileExists(path)) return name;
  SkinPath(path, sizeof path, "skins_x", name);
  if (FileExists(path)) {
    const uint32_t t = FileTimeMinutes(path);
    const uint32_t wanted = (uint32_t)time < SkinRefreshTime ? (uint32_t)time : SkinRefreshTime;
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
