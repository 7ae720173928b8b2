// The paths name objects by index: their lists follow deletions and
// additions of objects.
#include "world/track_table.h"
#include "physics/physics_list.h"
#include "world/world.h"

// Every list of every configuration's path and nodes.
template <typename F>
static void ForEachList(World& w, F f) {
  for (int c = 0; c < w.ConfigCount; ++c) {
    TrackPath& path = w.Configs[c].Path;
    for (IndexList& list : path.StartLists) f(list);
    for (int n = 0; n < path.NodeCount; ++n)
      for (IndexList& list : path.Nodes[n].DeltaLists) f(list);
  }
}

void World::AppendObjectToPaths(int index) {
  for (int c = 0; c < ConfigCount; ++c)
    for (IndexList& list : Configs[c].Path.StartLists) list.Append(index);
}

void World::RemoveObjectFromPaths(int index) {
  ForEachList(*this, [index](IndexList& list) { list.RemoveIndex(index); });
}

void World::DeleteObject(int index) {
  if (index < 0 || index >= ObjectCount) return;
  RemoveObjectFromPaths(index);
  delete Objects[index];
  const int last = --ObjectCount;
  if (index != last) {
    Objects[index] = Objects[last];
    ForEachList(*this, [index, last](IndexList& list) { list.SwapIndexes(index, last); });
  }
  Objects[last] = nullptr;
}

void World::RemoveAddedObjects() {
  // The grid and the physics step may hold bodies of the objects that go.
  FreeGrid();
  if (CurrentPhysicsList) CurrentPhysicsList->Clear();
  for (; AddedObjectCount > 0 && ObjectCount > 0; --AddedObjectCount) DeleteObject(ObjectCount - 1);
  AddedObjectCount = 0;
}

const char* World::GetConfigName() const {
  const int row = FindTrackInfo(TrackName, nullptr);
  if (row >= 0 && ConfigIndex >= 1 && ConfigIndex <= TrackTable[row].ConfigCount)
    return TrackTable[row].ConfigNames[ConfigIndex - 1];
  return GetFileConfigName();
}
