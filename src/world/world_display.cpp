#include "world/world_display.h"

#include "world/world.h"

int WorldLoading() { return CurrentWorld && CurrentWorld->LoadState != World::WL_DONE; }

void StartWorldPreload() {
  if (CurrentWorld) CurrentWorld->StartPreload();
}

void RebuildWorldsAfterModeChange() {
  World* w = CurrentWorld;
  if (!w || w->LoadState != World::WL_DONE || !w->BuildMeshes) return;
  // The device reset freed the meshes; forget them before merging again.
  for (Mesh*& m : w->WorldMeshes) m = nullptr;
  w->WorldMeshCount = 0;
  w->ReleaseObjectMeshes();
  w->FreeDuplicatorMeshes();
  w->StartRebuild(1);
}
