// The loader's last state: lit objects' meshes merged into a few "World%d"
// meshes by detail level, then every texture the track uses preloaded.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frame/card_config.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "ui/message_lines.h"
#include "world/lit_object.h"
#include "world/placed_object.h"
#include "world/polygon_shape.h"
#include "world/world.h"

// Merges the file's lit objects into shared meshes for each of four detail levels, then draws once
// with each texture name so its material is used during the load. StartRebuild enters the loader's
// last state, and RebuildStep moves through sub-states 1 to 6: light scheme, dropping shapes,
// merging, building what stayed unmerged, collecting names and drawing. RebuildCursor is shared by
// these steps, so each must start it at zero. StartPreload joins at sub-state 5 and skips the
// merging.
static const char* const LevelTexts[4] = {"Generating [high]", "Generating [medium]", "Generating [low]",
                                          "Generating [lowest]"};

// The cast rests on IsLit, so only classes derived from LitObject may return nonzero from it.
static LitObject* Lit(WorldObject* o) { return o && o->IsLit() ? static_cast<LitObject*>(o) : nullptr; }

// File objects: the layout's added ones lie at the end of the list.
static int FileObjectCount(const World& w) {
  // With 500 objects of which 20 were added, the first 480 are file objects. Added ones stay out
  // of the merge.
  const int n = w.ObjectCount - w.AddedObjectCount;
  return n > 0 ? n : 0;
}

void World::StartRebuild(int param) {
  // Must come first: during a running rebuild it sets LoadState to WL_DONE, which would undo the
  // state set below.
  ReleaseVertexBuffers();
  RebuildParam = param;
  RebuildSubState = 1;
  SetProgressText("Rebuilding");
  LoadState = WL_REBUILDING;
  for (int i = 0; i < FileObjectCount(*this); ++i)
    if (LitObject* o = Lit(Objects[i]); o && o->Radius)
      for (DetailLevel& l : o->Levels) l.MeshIndex = -1;
}

void World::StartPreload() {
  // Refused while a load or rebuild is running, as both use the same state and cursor.
  if (LoadState != WL_DONE || !ObjectCount) return;
  SetProgressText("Preloading");
  LoadState = WL_REBUILDING;
  RebuildSubState = 5;
}

void World::ReleaseVertexBuffers() {
  for (int i = 0; i < WorldMeshCount; ++i)
    // A device reset may have freed the meshes already.
    if (WorldMeshes[i]) {
      char name[32];
      snprintf(name, sizeof name, "World%d", i);
      // The stored pointer is compared but not followed: a mesh is released only if its name still
      // leads to the same one.
      if (FindMesh(name) == WorldMeshes[i]) ReleaseMesh(WorldMeshes[i]);
    }
  for (Mesh*& m : WorldMeshes) m = nullptr;
  WorldMeshCount = 0;
  // The meshes of an unfinished rebuild are gone, so it is abandoned.
  if (LoadState == WL_REBUILDING) LoadState = WL_DONE;
}

void World::ReleaseObjectMeshes() {
  for (int i = 0; i < ObjectCount; ++i)
    if (LitObject* o = Lit(Objects[i])) o->ReleaseShape();
}

void World::ReloadTextures() {
  LoadSkyTextures();
  Materials.ReloadTextures();
}

void World::StartRebuildLevel() {
  RebuildCursor = 0;
  LevelFinished = 0;
  // Pass 0 takes placed objects and pass 1 surfaces. Without duplicators pass 0 is skipped.
  RebuildPass = DuplicatorCount ? 0 : 1;
  SetProgressText(LevelTexts[RebuildLevel & 3]);
}

// Whether the object joins the merge of the pass at the level.
static bool Mergeable(LitObject* o, int pass, int level) {
  if (!o || !o->Radius || level >= o->LevelCount) return false;
  if (pass == 0) {
    // Placed objects merge only at the full track setting, and lamp carriers stay separate.
    if (CardConfig::SimpleTrack != 0 || o->GetType() != 4) return false;
    return !(static_cast<PlacedObject*>(o)->PlacedFlags & PlacedObject::LampCarrier);
  }
  // On a simplified track only solid surfaces are merged.
  return o->GetType() == 9 && (CardConfig::SimpleTrack == 0 || o->IsSolid());
}

static bool HasBlending(const PolygonShape& s) { return s.FirstAlphaPart != 255; }

// Makes at most one mesh a call and returns 1 if it did. The cursor and pass persist, so the next
// call goes on where this one stopped, and one batch may hold objects of both passes.
int World::MergeWorldMesh() {
  LitObject* batch[MaxBatchObjects];
  int count = 0, vertices = 0, triangles = 0;
  const int files = FileObjectCount(*this);
  while (count < MaxBatchObjects && WorldMeshCount < MaxWorldMeshes) {
    if (RebuildCursor >= files) {
      if (RebuildPass == 0) {
        RebuildPass = 1;
        RebuildCursor = 0;
        continue;
      }
      LevelFinished = 1;
      break;
    }
    LitObject* o = Lit(Objects[RebuildCursor]);
    if (!Mergeable(o, RebuildPass, RebuildLevel)) {
      ++RebuildCursor;
      continue;
    }
    o->ReleaseShape();
    if (!o->BuildMesh(RebuildLevel, 0) || !o->Shape || o->Shape->GetType() != 2) {
      o->ReleaseShape();
      ++RebuildCursor;
      continue;
    }
    PolygonShape* s = static_cast<PolygonShape*>(o->Shape);
    if (RebuildPass == 1 && CardConfig::SimpleTrack != 0 && HasBlending(*s)) {
      o->ReleaseShape();
      ++RebuildCursor;
      continue;
    }
    // An object that would take the batch to the limit starts the next one;
    // one that reaches it alone stays unmerged.
    if (s->VertexCount >= MaxBatchCount || s->TriangleCount >= MaxBatchCount) {
      o->ReleaseShape();
      ++RebuildCursor;
      continue;
    }
    // The cursor is not advanced, so the next call builds this object again and starts its batch
    // with it. Reaching the limit exactly already counts as full.
    if (vertices + s->VertexCount >= MaxBatchCount || triangles + s->TriangleCount >= MaxBatchCount) break;
    vertices += s->VertexCount;
    triangles += s->TriangleCount;
    batch[count++] = o;
    ++RebuildCursor;
  }
  if (!count) return 0;
  // Materials of the batch: those of blended parts first.
  Material* materials[256];
  int materialCount = 0;
  for (int b = 0; b < count; ++b) {
    const PolygonShape& s = *static_cast<PolygonShape*>(batch[b]->Shape);
    for (int p = 0; p < s.PartCount; ++p) {
      Material* m = s.Parts[p].Mat ? s.Parts[p].Mat : DefaultMaterial;
      // The default is written back into the part, so the part and the material list hold the same
      // pointer.
      s.Parts[p].Mat = m;
      bool known = false;
      for (int k = 0; k < materialCount && !known; ++k) known = materials[k] == m;
      if (known || materialCount == 256) continue;
      // Blended materials are pushed to the front, which reverses their order: plain A, then
      // blended B and C, end as C, B, A. A material first met in a plain part keeps its place.
      if (s.Parts[p].Flags & 0x20) {
        memmove(materials + 1, materials, sizeof(Material*) * materialCount);
        materials[0] = m;
      } else {
        materials[materialCount] = m;
      }
      ++materialCount;
    }
  }
  if (!materialCount) {
    for (int b = 0; b < count; ++b) batch[b]->ReleaseShape();
    return 0;
  }
  char name[32];
  snprintf(name, sizeof name, "World%d", WorldMeshCount);
  if (Mesh* old = FindMesh(name)) ReleaseMesh(old);
  Mesh* mesh = GetMesh(name);
  mesh->SetPartCount(materialCount);
  for (int k = 0; k < materialCount; ++k) mesh->SetPartMaterial(k, materials[k], 14);
  for (int b = 0; b < count; ++b) {
    // WorldMeshCount is still this mesh's own index here; it goes up only after Build.
    batch[b]->AddToWorldMesh(mesh, WorldMeshCount, RebuildLevel);
    batch[b]->ReleaseShape();
  }
  mesh->Build();
  WorldMeshes[WorldMeshCount++] = mesh;
  return 1;
}

// Returns true only when a name was added. Names that differ only in case count as the same.
static bool AddTextureName(World& w, const char* name) {
  if (!name || !*name) return false;
  for (int i = 0; i < w.TextureNameCount; ++i)
    if (!strcasecmp(w.TextureNames[i], name)) return false;
  if (w.TextureNameCount >= World::MaxTextureNames) {
    static const Colour4 LightRed{255, 128, 128, 0};
    AddMessage("Too many textures", &LightRed, 0);
    return false;
  }
  snprintf(w.TextureNames[w.TextureNameCount++], 32, "%s", name);
  return true;
}

void World::CollectTextureNames() {
  // The array is reused if it exists and freed when the preload ends.
  if (!TextureNames) TextureNames = new char[MaxTextureNames][32];
  TextureNameCount = 0;
  for (int i = 0; i < Materials.Count; ++i) {
    const TrackMaterial& m = Materials.Items[i];
    if (!strcasecmp(m.TextureName, "s_sky") || !strcasecmp(m.TextureName, "s_env")) continue;
    AddTextureName(*this, m.TextureName);
  }
}

int World::RebuildStep() {
  const uint32_t start = LoaderClock();
  // The while loops test this before their first item, so LoadBudget must be above zero for them
  // to advance.
  auto withinBudget = [&] { return (int)(LoaderClock() - start) < LoadBudget; };
  const int files = FileObjectCount(*this);
  switch (RebuildSubState) {
    case 1:
      ApplyLightScheme(RebuildParam);
      RebuildSubState = 2;
      RebuildCursor = 0;
      return 0;
    case 2:
      // With no merging to do, the objects go straight to being built one by one.
      if (CardConfig::SimpleTrack == 2 || !files) {
        SetProgressText("Preloading");
        RebuildSubState = 4;
        RebuildCursor = 0;
        return 0;
      }
      while (RebuildCursor < files && withinBudget()) {
        if (LitObject* o = Lit(Objects[RebuildCursor]); o && o->Radius) o->ReleaseShape();
        ++RebuildCursor;
      }
      if (RebuildCursor >= files) {
        RebuildLevel = 0;
        RebuildSubState = 3;
        StartRebuildLevel();
      }
      return 0;
    case 3:
      do {
        // Once the mesh limit is reached the remaining levels run through without merging
        // anything.
        if (LevelFinished || WorldMeshCount >= MaxWorldMeshes) {
          if (++RebuildLevel > 3) {
            SetProgressText("Preloading");
            RebuildCursor = 0;
            RebuildSubState = 4;
            return 0;
          }
          StartRebuildLevel();
        }
        MergeWorldMesh();
      } while (withinBudget());
      return 0;
    case 4:
      while (RebuildCursor < files && withinBudget()) {
        LitObject* o = Lit(Objects[RebuildCursor++]);
        // Objects that joined no mesh at level 0 get a shape of their own, at that level only.
        if (o && o->Radius && o->Levels[0].MeshIndex == -1 && !o->Shape && o->LevelCount > 0) o->BuildMesh(0, 0);
      }
      if (RebuildCursor >= files) RebuildSubState = 5;
      return 0;
    case 5:
      CollectTextureNames();
      RebuildCursor = 0;
      if (!TextureNameCount) {
        delete[] TextureNames;
        TextureNames = nullptr;
        RebuildSubState = 0;
        LoadState = WL_DONE;
        SetProgressText("FINISHED");
        return 1;
      }
      RebuildSubState = 6;
      return 0;
    case 6:
      while (RebuildCursor < TextureNameCount && withinBudget()) {
        Material* m = FindMaterialByName(TextureNames[RebuildCursor++], 0, 0, 0, 0, nullptr);
        // A tiny triangle in the screen's corner is enough to draw with the material. The flush
        // comes before the next material is set, so each triangle is drawn with its own.
        if (m && D3DDevice) {
          SetScreenMaterial(m);
          const int a = AddScreenVertex(0.97f, 1.0f, 0.0f, 0.02f, 0xff404040);
          const int b = AddScreenVertex(1.0f, 0.97f, 0.02f, 0.0f, 0xff404040);
          const int c = AddScreenVertex(1.0f, 1.0f, 0.02f, 0.02f, 0xff404040);
          if (a >= 0 && b >= 0 && c >= 0) AddBatchTriangle(a, b, c);
          FlushScreenBatch();
        }
      }
      if (RebuildCursor >= TextureNameCount) {
        delete[] TextureNames;
        TextureNames = nullptr;
        TextureNameCount = 0;
        RebuildSubState = 0;
        LoadState = WL_DONE;
        SetProgressText("FINISHED");
        return 1;
      }
      return 0;
    // A sub-state outside 1 to 6 ends the load instead of leaving the caller waiting.
    default:
      RebuildSubState = 0;
      LoadState = WL_DONE;
      SetProgressText("FINISHED");
      return 1;
  }
}
