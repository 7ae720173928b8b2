// The car's run-time meshes: its solid and transparent parts grouped by
// material, and the twelve lamp groups whose parts light up.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame/binary_file.h"
#include "frame/config_shared_values.h"
#include "graphics/lamp_materials.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_mesh.h"
#include "physics/car.h"
#include "ui/colours.h"

namespace {

// Running numbers of the run-time meshes, shared by all cars.
int BodyMeshNumber = 0;
int LampMeshNumber = 0;

const char* const kIndicators[4] = {"l_rind", "l_find", "l_rsind", "l_fsind"};

// Null name slots are skipped when Init matches cells. Side 1 keeps only vertices with x below 0,
// side 2 only those with x above 0, and side 0 keeps both.
struct LampGroupEntry {
  const char* Names[4];
  uint8_t Mode, Side;
};

// The row order is fixed by ReadLampColour, which fills LitColour of the first eight rows in
// sequence. The last four rows are mode 2 and repeat the names of rows 0, 3, 4 and 7, except that
// row 8 takes only l_brk, so one colour cell can feed two groups with different looks.
const LampGroupEntry kLampGroups[Car::LampGroupCount] = {
    {{"l_brk", "l_sbrk", "l_cbrk", nullptr}, 0, 0},
    {{"l_head", nullptr, nullptr, nullptr}, 0, 0},
    {{"l_tail", nullptr, nullptr, nullptr}, 0, 0},
    {{kIndicators[0], kIndicators[1], kIndicators[2], kIndicators[3]}, 0, 1},
    {{kIndicators[0], kIndicators[1], kIndicators[2], kIndicators[3]}, 0, 2},
    {{"l_rfog", nullptr, nullptr, nullptr}, 0, 0},
    {{"l_ffog", nullptr, nullptr, nullptr}, 0, 0},
    {{"l_rev", nullptr, nullptr, nullptr}, 0, 0},
    {{"l_brk", nullptr, nullptr, nullptr}, 2, 0},
    {{kIndicators[0], kIndicators[1], kIndicators[2], kIndicators[3]}, 2, 1},
    {{kIndicators[0], kIndicators[1], kIndicators[2], kIndicators[3]}, 2, 2},
    {{"l_rev", nullptr, nullptr, nullptr}, 2, 0},
};

// First-seen order is kept, because StartMesh turns the position in this list into the part index.
void AddUnique(std::vector<Material*>& set, Material* m) {
  if (m && std::find(set.begin(), set.end(), m) == set.end()) set.push_back(m);
}

// Makes one part per material. The number must be stored by the caller, since FreeModelMeshes
// rebuilds the name from it to find the mesh again.
Mesh* StartMesh(const char* format, int number, const std::vector<Material*>& materials) {
  char name[24];
  snprintf(name, sizeof name, format, number);
  Mesh* mesh = GetMesh(name);
  mesh->SetPartCount((int)materials.size());
  for (int i = 0; i < (int)materials.size(); ++i) mesh->SetPartMaterial(i, materials[i], 14);
  return mesh;
}

// The name a colour cell goes by: the name of the mapping it textures with.
const char* CellName(const EObject* model, const ColourCell& cell) {
  return cell.Mapping < model->Mappings.Count ? model->Mappings.Items[cell.Mapping].Name : "";
}

// The material of a cell's textured surface, null when it carries no texture.
Material* CellTexture(const EObject* model, const ColourCell& cell) {
  // Follows the chain from cell to mapping to front surface to texture, and checks each index
  // before using it. A surface whose material has no loaded texture also counts as untextured,
  // which sends Init to one of the plain lamp materials.
  if (cell.Mapping >= model->Mappings.Count) return nullptr;
  const int s = model->Mappings.Items[cell.Mapping].FrontSurface;
  if (s < 0 || s >= model->Surfaces.Count) return nullptr;
  const ModelSurface& surface = model->Surfaces.Items[s];
  if (surface.TextureIndex >= model->Textures.Count || !model->Textures.Items[surface.TextureIndex].Name[0])
    return nullptr;
  Material* m = surface.Mat;
  return m && m != NoDeviceMaterial && m->texture ? m : nullptr;
}

// Mode 0 shows the lit colour, doubled here when DoubleColourMode is off: 100 becomes 200, and 150
// stops at 255 instead of wrapping to 44. Extra is not doubled. A mode 2 group with Lit at 0 comes
// out black.
Colour4 GroupColour(const LampGroup& g) {
  if (g.Mode == 0) {
    if (DoubleColourMode) return g.LitColour;
    Colour4 c = g.LitColour;
    c.R = (uint8_t)std::min(255, c.R * 2);
    c.G = (uint8_t)std::min(255, c.G * 2);
    c.B = (uint8_t)std::min(255, c.B * 2);
    return c;
  }
  if (g.Mode == 2 && !g.Lit) return Colour4{0, 0, 0, g.Unlit.Extra};
  return g.Unlit;
}

}  // namespace

// Matches row 0 of the model's colour table against up to four names, ignoring case, then picks a
// material and makes a one-part mesh. PartMesh is not cleared on the early returns and is
// overwritten on success, so FreeLampParts has to run first.
void LampGroup::Init(LampGroup* g, EObject* model, int build, const char* name1, const char* name2,
                     const char* name3, const char* name4, int mode, int side) {
  g->LampState = 0;
  g->Lit = 0;
  for (ColourCell*& m : g->Materials) m = nullptr;
  g->Look = nullptr;
  g->Mode = (uint8_t)mode;
  g->Side = (uint8_t)side;
  if (!model || !model->Colours.Rows) return;
  const char* names[4] = {name1, name2, name3, name4};
  int found = 0;
  Material* texture = nullptr;
  for (int c = 0; c < model->Colours.Columns; ++c) {
    ColourCell* cell = model->Colours.Cell(0, c);
    const char* name = CellName(model, *cell);
    for (int k = 0; k < 4; ++k) {
      if (!names[k] || strcasecmp(name, names[k])) continue;
      // If two columns carry the same name, the later one stays in this slot.
      g->Materials[k] = cell;
      // The unlit colour comes from the first matching column, not from the first name in the
      // list. The texture below may come from a later cell if this one has none.
      if (!found) {
        g->Unlit = cell->Colour;
        g->Unlit.Extra &= ~1;
      }
      found = 1;
      if (!texture) texture = CellTexture(model, *cell);
      break;
    }
  }
  // A group without any matching cell gets no mesh, and BuildModelParts passes over it.
  if (!found || !build) return;
  if (mode == 0 && texture) {
    g->Look = CreateMaterial(texture->texture, DoubleColourMode, 0, 1, 0, nullptr);
    g->Lit = 1;
  } else if (mode == 0) {
    g->Look = GetLampMaterial();
  } else if (mode == 1 && texture) {
    g->Look = texture;
    g->Lit = 1;
  } else {
    // Mode 2 ends here with or without a texture, and so does mode 1 without one. Lit stays 0,
    // which GroupColour relies on for black.
    g->Look = GetDarkLampMaterial();
  }
  char name[24];
  // A number is used up only when a mesh is made, and it is shared by all cars, so two cars never
  // name the same part.
  g->MeshNumber = LampMeshNumber++;
  snprintf(name, sizeof name, "Part%d", g->MeshNumber);
  g->PartMesh = GetMesh(name);
  g->PartMesh->SetPartCount(1);
  g->PartMesh->SetPartMaterial(0, g->Look, 14);
}

void Car::SetupLampGroups(EObject* model) {
  for (int i = 0; i < LampGroupCount; ++i) {
    const LampGroupEntry& e = kLampGroups[i];
    LampGroup::Init(&LampGroups[i], model, 1, e.Names[0], e.Names[1], e.Names[2], e.Names[3], e.Mode, e.Side);
  }
}

void Car::FreeLampParts() {
  for (LampGroup& g : LampGroups) {
    if (g.PartMesh) {
      // Looked up by name: a display change may have deleted it already.
      char name[24];
      snprintf(name, sizeof name, "Part%d", g.MeshNumber);
      // Only the pointer values are compared, so a PartMesh that was already deleted is not read
      // or deleted twice.
      if (FindMesh(name) == g.PartMesh) delete g.PartMesh;
    }
    g.PartMesh = nullptr;
    g.MeshNumber = -1;
  }
}

void Car::ReadLampColour(BinaryFile& f) {
  // Groups 8 to 11 have no colour in the file; GroupColour gives them black or their unlit colour.
  for (int i = 0; i < 8; ++i) ReadColour4(&LampGroups[i].LitColour, f);
}

// Copies the lamp's share of one detail level into its mesh: first the vertices whose colour cell
// is one of the four, then the triangles between them. A missing level or part still opens and
// closes an element, but adds nothing.
void Car::ColourLampPart(int level, Mesh* mesh, const Colour4& colour, const ColourCell* m1, const ColourCell* m2,
                         const ColourCell* m3, const ColourCell* m4, int side) {
  ModelMesh* node = level >= 0 && level < ModelMaxLevels ? LodMesh[level] : nullptr;
  mesh->BeginElement();
  MeshPart* part = mesh->partCount ? &mesh->parts[0] : nullptr;
  if (node && part) {
    // Cells are compared by address, so they must come from the same model as the node. The test
    // for null keeps a vertex without a cell from matching an unused slot.
    auto named = [&](const ColourCell* c) { return c && (c == m1 || c == m2 || c == m3 || c == m4); };
    const uint32_t packed = PackArgb(colour.R, colour.G, colour.B);
    // Maps node vertices to mesh vertices; -1 marks one that was not copied.
    std::vector<int> index((size_t)node->VertexCount, -1);
    for (int i = 0; i < node->VertexCount; ++i) {
      const ModelVertex& v = node->Vertices[i];
      if (!named(v.Colour)) continue;
      // Vertices at exactly x = 0 are left out for both sides.
      if ((side == 1 && v.Position.x >= 0) || (side == 2 && v.Position.x <= 0)) continue;
      const float p[3] = {v.Position.x * FixedToFloat, v.Position.y * FixedToFloat, v.Position.z * FixedToFloat};
      const float n[3] = {v.Normal.x * FixedToFloat, v.Normal.y * FixedToFloat, v.Normal.z * FixedToFloat};
      index[(size_t)i] = mesh->AddVertex(part, p, n, v.U, v.V, packed);
    }
    for (int t = 0; t < node->TriangleCount; ++t) {
      const ModelMeshTriangle& tri = node->Triangles[t];
      if (!named(tri.Colour)) continue;
      const int a = index[tri.V[0]], b = index[tri.V[1]], c = index[tri.V[2]];
      // A triangle needs all three corners. With side 1 and corners at x = -0.5, -0.4 and 0.1 it
      // is dropped, so one that crosses the centre line belongs to neither side.
      if (a >= 0 && b >= 0 && c >= 0) MeshPart::AddTriangle(part, a, b, c);
    }
  }
  mesh->EndElement();
}

// Frees the old meshes before anything else, because the code below overwrites the pointers and
// numbers needed to find them. Without a model the car is left with no run-time meshes.
void Car::BuildModelParts() {
  FreeModelMeshes();
  FreeLampParts();
  if (!Model) return;
  std::vector<Material*> solid, alpha;
  // Materials are gathered over every level before a mesh is started, since the part list is set
  // once and has to serve all levels.
  for (const ModelMesh* node : LodMesh)
    if (node)
      for (int p = 0; p < node->PartCount; ++p)
        AddUnique(node->Parts[p].Flags & ModelPart::AlphaBlended ? alpha : solid, node->Parts[p].Mat);
  const int number = BodyMeshNumber++;
  SolidMesh = StartMesh("Solid%d", number, solid);
  SolidNumber = number;
  if (!alpha.empty()) {
    AlphaMesh = StartMesh("Alpha%d", number, alpha);
    AlphaNumber = number;
  }
  AllLampsOff();
  // This makes the lamp meshes and finds their cells, so it must come before the level loop that
  // fills them.
  SetupLampGroups(Model);
  ApplyBodyColours();
  const int levels = std::min<int>(Model->LevelCount, ModelMaxLevels);
  for (int level = 0; level < levels; ++level) {
    ModelMesh* node = LodMesh[level];
    if (!node) continue;
    for (LampGroup& g : LampGroups)
      if (g.PartMesh)
        ColourLampPart(level, g.PartMesh, GroupColour(g), g.Materials[0], g.Materials[1], g.Materials[2],
                       g.Materials[3], g.Side);
    ModelMesh::AddToMesh(node, SolidMesh, 0);
    if (AlphaMesh) ModelMesh::AddToMesh(node, AlphaMesh, 1);
  }
  // Build comes after the last level has been added to each mesh.
  for (LampGroup& g : LampGroups)
    if (g.PartMesh) g.PartMesh->Build();
  SolidMesh->Build();
  if (AlphaMesh) AlphaMesh->Build();
}
