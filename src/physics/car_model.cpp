// The car's own model: built from its family's vehicle object with the car's
// skin, colours, plate, dials, option variant and driving side, one node tree
// per level of detail, and the copies of the undented vertex data that dents
// start from.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/debug_log.h"
#include "frame/globals.h"
#include "graphics/helmet.h"
#include "graphics/meshes.h"
#include "graphics/model_build.h"
#include "graphics/model_mesh.h"
#include "graphics/shared_textures.h"
#include "net/skin_downloads.h"
#include "physics/car.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"

int SharedGraphicsAvailable();

namespace {

const Colour4 kSkinMessageGrey{200, 200, 200, 0};

void SetIdentityTransform(FixedTransform& t) {
  t = FixedTransform{};
  t.Matrix.m[0] = t.Matrix.m[4] = t.Matrix.m[8] = 0x10000;
}

int CountObjects(const ObjectNode* node) {
  int n = 1;
  for (int i = 0; i < node->ChildCount; ++i) n += CountObjects(node->Children[i]);
  return n;
}

// The translations of every node below the root, depth first.
void GatherObjects(const ObjectNode* node, FixedVec* out, int* n) {
  for (int i = 0; i < node->ChildCount; ++i) {
    out[(*n)++] = node->Children[i]->Local.Translation;
    GatherObjects(node->Children[i], out, n);
  }
}

const char* ChosenSchemeName(const Car& car) {
  if (car.Colours) return car.Colours->Name;
  return car.ColourCount ? car.ColourSchemes[0].Name : "DEFAULT";
}

}  // namespace

// The parts of a model that an option variant builds: part 0 is the common
// body, part n the variant n; a negative variant builds every part.
static uint32_t VariantMask(int variant) { return variant < 0 ? 0xffffffffu : 1u | 1u << (variant & 31); }

void Car::SetModel(EObject* model) {
  delete[] RestContacts;
  RestContacts = nullptr;
  RestContactCount = 0;
  FreeLodExtras();
  Model = model;
  const int missing = IsSkinMissing();
  if (missing == 1 && !QueueSkinDownload(CarCode, ChosenSchemeName(*this), 0)) {
    char text[128];
    snprintf(text, sizeof text, "%s %.3s_%.15s", Text(T_3a_noloadsk), CarCode, ChosenSchemeName(*this));
    AddMessage(text, &kSkinMessageGrey, -1);
  }
  ModelMaterialCount = 0;
  FreeLampParts();
  BuildAppearance(missing, 0);
  if (model) {
    FreeContacts();
    const char* result = BuildCollisionShape(model, this, 1.0f, 0xffffffffu);
    WriteDebugLogF("%.3s%s", CarCode, result);
    ComputeBounds();
  }
  SaveRestContacts();
  if (SharedGraphicsAvailable()) BuildModelParts();
}

void Car::BuildAppearance(int skinMissing, int keepSkin) {
  if (Setup && Setup->Option >= OptionCount) Setup->Option = 0;
  SetPlateTexture();
  SetSkinTextureNames(skinMissing);
  ClearPartSlots();
  // Downloaded skins are shown on the cars of other players, but not while
  // a multiplayer replay plays.
  ShowDownloadedSkins = RemoteCar && GameState != 3;
  if (!keepSkin) {
    ApplyHelmetSkin();
    // A named helmet without its own skin file shows the default one.
    char helmet[sizeof HelmetName + 1] = {};
    memcpy(helmet, HelmetName, sizeof HelmetName);
    HelmetMissing = (uint8_t)(helmet[0] && strcasecmp(helmet, "DEFAULT") && !GetSkinFileTime(helmet));
  }
  ModelTextureMissing = 0;
  BuildModel();
  SkinMissing = (uint8_t)ModelTextureMissing;
}

void Car::BuildModel() {
  ClearPartSlots();
  OptionVariant = Setup && Setup->Option < OptionCount ? Options[Setup->Option].Variant : Options[0].Variant;
  for (ModelMesh* node : LodMesh)
    if (node) {
      ObjectNode::FreeTree(node);
      node->Reset();
    }
  LargestObjectCount = 0;
  if (!Model) return;
  if (ClockType) EObject::SetDialTexture(Model, ClockType);
  if (LeftHandDrive) EObject::ApplyMirrorFlags(Model);
  const uint32_t mask = VariantMask(OptionVariant);
  const uint32_t marks = VariantMask(DefaultVariant);
  CollectedMaterialCount = 0;
  ResolveModelMaterials(Model, 0, 1, PlateHandle / 4, mask);
  const int levels = std::min<int>(Model->LevelCount, ModelMaxLevels);
  for (int level = 0; level < levels; ++level) {
    ModelMesh* node = LodMesh[level];
    if (!node) continue;
    BuildModelMesh(Model, node, nullptr, nullptr, level, 1, 0, nullptr, nullptr, 0x10000, 0x10000, mask, marks);
    ObjectNode::PruneEmptyChildren(node);
    SetIdentityTransform(node->Local);
    const int objects = CountObjects(node);
    if (objects > LargestObjectCount) LargestObjectCount = objects;
  }
  if (LeftHandDrive) EObject::ApplyMirrorFlags(Model);
  // The copies are taken from the fresh build, before any dent, so that a
  // repair can always go back to the undamaged shape.
  SaveModelCopies();
  if (SharedGraphicsAvailable()) ApplyDents();
  ModelMaterialCount = CollectedMaterialCount < MaxModelMaterials ? CollectedMaterialCount : MaxModelMaterials;
  for (int i = 0; i < ModelMaterialCount; ++i) ModelMaterials[i] = CollectedMaterials[i];
  FindPartSlots();
}

void Car::SaveModelCopies() {
  FreeLodExtras();
  for (int level = 0; level < ModelMaxLevels; ++level) {
    const ModelMesh* node = LodMesh[level];
    ModelCopy& copy = LevelCopies[level];
    if (!node) continue;
    copy.VertexCount = node->VertexCount;
    copy.TriangleCount = node->TriangleCount;
    copy.ObjectCount = CountObjects(node) - 1;
    if (copy.VertexCount) copy.Vertices = new FixedVec[(size_t)copy.VertexCount * 2];
    if (copy.TriangleCount) copy.TriangleNormals = new FixedVec[(size_t)copy.TriangleCount];
    if (copy.ObjectCount) copy.Objects = new FixedVec[(size_t)copy.ObjectCount];
    for (int i = 0; i < copy.VertexCount; ++i) {
      copy.Vertices[2 * i] = node->Vertices[i].Position;
      copy.Vertices[2 * i + 1] = node->Vertices[i].Normal;
    }
    for (int i = 0; i < copy.TriangleCount; ++i) copy.TriangleNormals[i] = node->Triangles[i].Normal;
    int n = 0;
    if (copy.ObjectCount) GatherObjects(node, copy.Objects, &n);
  }
}

void Car::FreeLodExtras() {
  for (ModelCopy& copy : LevelCopies) {
    delete[] copy.Vertices;
    delete[] copy.TriangleNormals;
    delete[] copy.Objects;
    copy = ModelCopy{};
  }
}

void Car::ClearModelState() {
  ClearPartSlots();
  ModelMaterialCount = 0;
  LargestObjectCount = 0;
  SkinMissing = HelmetMissing = 0;
}

void Car::FreeModelMeshes() {
  // Looked up by name: a display change may have deleted them already.
  char name[24];
  if (SolidMesh) {
    snprintf(name, sizeof name, "Solid%d", SolidNumber);
    if (FindMesh(name) == SolidMesh) delete SolidMesh;
  }
  if (AlphaMesh) {
    snprintf(name, sizeof name, "Alpha%d", AlphaNumber);
    if (FindMesh(name) == AlphaMesh) delete AlphaMesh;
  }
  SolidMesh = AlphaMesh = nullptr;
  SolidNumber = AlphaNumber = -1;
}

void Car::ReleaseModel(int all) {
  for (ModelMesh* node : LodMesh)
    if (node) {
      ObjectNode::FreeTree(node);
      node->Reset();
    }
  FreeLampParts();
  FreeModelMeshes();
  if (all) FreeLodExtras();
  ClearPartSlots();
  ModelMaterialCount = 0;
  if (PlateHandle >= 0) ReleasePlateHandle(PlateHandle);
  PlateHandle = -1;
}

void Car::SetDriverModel(int figure) {
  DriverModel = figure;
  FreeDriverAnimations();
}

static void WindowPlates(EObject* o, int handle) {
  for (int i = 0; i < o->Surfaces.Count; ++i) {
    ModelSurface& s = o->Surfaces.Items[i];
    if (s.TextureIndex >= o->Textures.Count) continue;
    const char* name = o->Textures.Items[s.TextureIndex].Name;
    if (strcasecmp(name, "s_plate") && strcasecmp(name, "s_plate_atest")) continue;
    const int page = handle < 0 ? 0 : handle % 4;
    s.UScale = 64;
    s.VScale = 16;
    s.UOffset = 0;
    s.VOffset = (uint8_t)(48 - 16 * page);
  }
  for (int i = 0; i < o->ChildCount; ++i) WindowPlates(&o->Children[i], handle);
}

void Car::SetPlateTexture() {
  if (Model) WindowPlates(Model, PlateHandle);
}

void Car::ClearPartSlots() {
  for (ObjectNode*& slot : PartSlots) slot = nullptr;
}

void Car::FindPartSlots() {
  ClearPartSlots();
  ObjectNode* root = LodMesh[0];
  if (!root) return;
  for (int i = 0; i < root->ChildCount; ++i) {
    ObjectNode* o = root->Children[i];
    if (o->Type != 1 && o->Type != 5) continue;
    const FixedVec p = o->Local.Translation;
    const int sx = p.x > 0 ? 1 : p.x == 0 ? 0 : -1;
    const int sy = p.y >= 0x10000 ? 1 : -1;
    const int slot = (sy > 0 ? 3 : 0) + sx + 1 + (o->Type == 5 ? 6 : 0);
    PartSlots[slot] = o;
    SetIdentityTransform(o->Local);
    o->Local.Translation.x = sx;
    o->Local.Translation.y = sy;
  }
}

void Car::ApplyHelmetSkin() {
  char name[sizeof HelmetName + 1] = {};  // the name fills all 16 bytes when it is that long
  memcpy(name, HelmetName, sizeof HelmetName);
  HelmetSkin::Set(&Helmet, name, HelmetValue);
  HelmetMissing = 0;
}

void Car::ChangeSkin(int keepSkin) {
  if (PlateHandle >= 0) ReleasePlateHandle(PlateHandle);
  PlateHandle = GetPlateHandle(PlateText);
  ClearModelState();
  BuildAppearance(IsSkinMissing(), keepSkin);
  // The wheels keep their run-time hub meshes: they do not show the skin,
  // and forgetting them would leave them in the registry.
  FreeDriverAnimations();
  RebuildWheelModels();
  if (LodMesh[0]) LodMesh[0]->ResetWord = 0;
  // The run-time meshes hold the old skin's materials: build them again.
  if (SharedGraphicsAvailable()) BuildModelParts();
}
