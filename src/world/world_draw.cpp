// Drawing the loaded world once a frame: the configuration's objects, the
// merged world meshes, then the blended objects and cars back to front.
#include "frame/config_keys.h"
#include "graphics/draw_batches.h"
#include "graphics/draw_sort_tree.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/skid_marks.h"
#include "race/rubber.h"
#include "world/lit_object.h"
#include "world/world.h"

// Draws the world in layers: plain objects, merged meshes, blended items from the sort tree, then
// rubber and skid marks. Callers fill the tree through the AddAlpha methods before Draw visits it,
// and a node's flag tells DrawAlphaNode whether its item is an object or a car for this callback.
void (*World::DrawAlphaCar)(void* car) = nullptr;

void World::ResetAlphaTree() { ResetDrawSortTree(); }

// Returns 0 when no node was available, so the item is not drawn. Cleared links make the node a
// leaf.
static int AddNode(DrawSortNode* node, void* item, int32_t key, int flag) {
  if (!node) return 0;
  node->item = item;
  node->key = key;
  node->flag = flag;
  node->greater = node->notGreater = nullptr;
  return 1;
}

int World::AddAlphaObject(WorldObject* object, int32_t key) { return AddNode(AddDrawSortNodeByKey(key), object, key, 0); }
// The tree gets no key for this node, but it is stored because DrawLit receives it.
int World::AddAlphaObjectFirst(WorldObject* object, int32_t key) { return AddNode(AddDrawSortNode(), object, key, 0); }
int World::AddAlphaCar(void* car, int32_t key) { return AddNode(AddDrawSortNodeByKey(key), car, key, 1); }

static void DrawAlphaNode(DrawSortNode* node, void*) {
  SetRenderStateCached(RS_ZWRITEENABLE, 1);
  SetRenderStateCached(RS_ZENABLE, 1);
  SetRenderStateCached(RS_ALPHABLENDENABLE, 1);
  if (node->flag == 1) {
    if (World::DrawAlphaCar) World::DrawAlphaCar(node->item);
  } else {
    // The item was stored as a WorldObject pointer, so it must return to that type before the
    // downcast.
    static_cast<LitObject*>(static_cast<WorldObject*>(node->item))->DrawLit(node->key, 1, 0, 1);
  }
  // Flushing per node keeps the tree's order and these render states for its batch.
  Flush3DBatch();
}

void World::Draw(const uint8_t* visible, int listBit, int shadowParam, int pathFirst, int pathLast) {
  if (LoadState != WL_DONE) return;
  for (int i = 0; i < ObjectCount; ++i) {
    WorldObject* o = Objects[i];
    if (!o) continue;
    // With a visibility list, direction is not tested here. Without one, configuration 0 accepts
    // any object with a non-zero DirectionMask.
    if (visible) {
      if (!(visible[i] & listBit) || !o->InConfig(ConfigIndex)) continue;
    } else if (!o->InConfig(ConfigIndex) || (ConfigIndex ? !o->InDirection(Reversed) : !o->DirectionMask)) {
      continue;
    }
    o->Draw();
  }
  Flush3DBatch();
  for (int i = 0; i < WorldMeshCount; ++i) {
    if (!WorldMeshes[i]) continue;
    WorldMeshes[i]->Draw(nullptr, nullptr, 0);
    if (Config::ShadowMode > 0) WorldMeshes[i]->DrawShadows(shadowParam, nullptr, nullptr);
  }
  if (DrawSortTree.count > 0) {
    const uint32_t blend = GetRenderStateCached(RS_ALPHABLENDENABLE);
    VisitDrawSortTree(DrawAlphaNode, nullptr);
    SetRenderStateCached(RS_ALPHABLENDENABLE, blend);
  }
  // Either bit 2 or bit 4 turns off both layers. The band's length wraps at the lap end: nodes 90
  // to 10 of 100 give 20.
  if (!(Config::NoRubber & 6)) {
    // The rubber band of the nodes the viewed car can see, then the tyre marks.
    if (InfoPath && InfoPath->NodeCount > 0 && pathFirst != pathLast)
      DrawPathSegment(InfoPath, pathFirst, ((pathLast - pathFirst) % InfoPath->NodeCount + InfoPath->NodeCount) % InfoPath->NodeCount);
    DrawSkidMarks(0, 0);
  }
}
